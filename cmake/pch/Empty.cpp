// Nothing of its own: the target exists to build a precompiled header that others reuse.
