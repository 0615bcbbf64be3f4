// Intentionally empty: the library only has to be there for the loader.
