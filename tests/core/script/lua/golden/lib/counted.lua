loads = loads + 1
return "counted as " .. _REQUIREDNAME
