// Linked with one core library taken whole: the link fails if that library
// calls anything outside the libraries it declares.
int main() { return 0; }
