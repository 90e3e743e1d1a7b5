// Reads the command line and starts the game. Not built yet.
int main() { return 0; }
