// Builds the precompiled header that the libraries of its kind reuse.
