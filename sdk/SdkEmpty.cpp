// Keeps the sdk library non-empty while its stand-ins are few.
