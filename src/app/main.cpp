#include "shell/run.h"

int main(int argc, char** argv) { brisvale::shell::run(argc, argv); }
