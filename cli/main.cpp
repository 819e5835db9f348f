// Entry point; the host loop is being written.
int main() { return 0; }
