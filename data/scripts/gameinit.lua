-- One line at the end of start-up, so a player sees that scripts run.
ba.print("Scripts ready: hooks of scripting.tbl are in place")
