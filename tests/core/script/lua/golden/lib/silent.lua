silentran = true
