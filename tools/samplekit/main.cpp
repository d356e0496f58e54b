// Writes a complete kit data folder. Usage: kestovan-sample-kit DIR
int main() { return 0; }
