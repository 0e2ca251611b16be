-- A built-in chunk for the embedding test: defines a function and a wide string.
function EmbeddedSum(a, b)
  return a + b, "sum"
end
gEmbeddedWide = L"wide"
error_line = 5
