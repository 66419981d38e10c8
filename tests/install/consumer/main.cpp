// Built against the installed package: the core's headers compile and its library answers.
#include "KaViVezaModule.h"

#include <cstdio>

int main()
{
  int major = 0, minor = 0, build = 0, patch = 0;
  karxGetAPIVersion(&major, &minor, &build, &patch);
  std::printf("%d.%d.%d\n", major, minor, build);
  return major > 0 ? 0 : 1;
}
