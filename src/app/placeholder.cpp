// The window's sources arrive here.
