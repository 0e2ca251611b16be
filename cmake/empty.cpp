// The source of a program made wholly of other targets' objects (see lf_tests).
