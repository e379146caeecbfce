/*
 * Passes the arguments to run and exits with its result.
 */
#include "gtk/app.hpp"

int main(int argc, char** argv) { return kelpa::gtk::run(argc, argv); }
