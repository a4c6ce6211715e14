// The game library needs one source even before its components exist.
