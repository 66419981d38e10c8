/*
 * Builds narrow text from wide text by taking its UTF-8 bytes.
 */
#include "KaAnsiString.h"
#include "KaString.h"

KaAnsiString::KaAnsiString(const KaString& s) : m_s(s.toUtf8()) {}
