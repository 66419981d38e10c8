/*
 * Finds the built-in style a dictionary key names, whatever its ASCII case: typeOfKey lowers the
 * key into a local buffer, and Search lowers each table name while comparing.
 */
#include "KaDbVisualStyleDefVSChk.h"

#include <cwchar>

// The type is not the index: 10 and 17 to 19 have no row, so type 11 sits at index 10.
const KaDbVisualStyleDefVSChk::BuiltIn KaDbVisualStyleDefVSChk::kStyles[kCount] = {
    {0, L"Flat", true},          {1, L"FlatWithEdges", true}, {2, L"Gouraud", true},
    {3, L"GouraudWithEdges", true}, {4, L"2dWireframe", false}, {5, L"Wireframe", false},
    {6, L"Hidden", false},       {7, L"Basic", true},          {8, L"Realistic", false},
    {9, L"Conceptual", false},   {11, L"Dim", true},           {12, L"Brighten", true},
    {13, L"Thicken", true},      {14, L"Linepattern", true},   {15, L"Facepattern", true},
    {16, L"ColorChange", true},  {20, L"JitterOff", true},     {21, L"OverhangOff", true},
    {22, L"EdgeColorOff", true}, {23, L"Shades of Gray", false}, {24, L"Sketchy", false},
    {25, L"X-Ray", false},       {26, L"Shaded with edges", false}, {27, L"Shaded", false},
};

int KaDbVisualStyleDefVSChk::Search(const wchar_t* loweredName)
{
  if (!loweredName)
    return -1;
  for (const BuiltIn& style : kStyles)
  {
    const wchar_t* a = style.name;
    const wchar_t* b = loweredName;
    while (*a && *b && (*a >= L'A' && *a <= L'Z' ? *a + 32 : *a) == *b)
      ++a, ++b;
    // Both must end together, so "flat" does not match "FlatWithEdges".
    if (!*a && !*b)
      return style.type;
  }
  return -1;
}

int KaDbVisualStyleDefVSChk::typeOfKey(const wchar_t* key)
{
  // Sized by the style count, yet the length limit below needs at least 24 elements.
  wchar_t lowered[kCount + 1];
  int n = 0;
  for (; key && key[n]; ++n)
  {
    if (n >= 23 || key[n] >= 128 || key[n] < 0)
      return -1;
    const wchar_t c = key[n];
    lowered[n] = c >= L'A' && c <= L'Z' ? c + 32 : c;
  }
  // A null or empty key gets here with n at 0 and matches no name.
  lowered[n] = 0;
  return Search(lowered);
}
