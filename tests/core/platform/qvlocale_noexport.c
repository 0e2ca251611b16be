/* Locale module without the collation export. */
int qvSomethingElse(void) { return 1; }
