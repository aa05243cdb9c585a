// Linked with one engine layer whole and the layers before it: the build fails here when that
// layer calls into one after it.
int main() { return 0; }
