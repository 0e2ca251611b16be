-- Runs on a close request (the window's close box, Alt+F4): the game quits.
PostMessage(CreateNamedMessage(kQuitNow, "quit"))
