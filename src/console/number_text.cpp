#include "console/number_text.h"

// Not built yet.
std::string NumberText(float) { return " 0"; }
std::string FormattedText(std::string_view, float) { return "0"; }
float TextNumber(std::string_view) { return 0; }
