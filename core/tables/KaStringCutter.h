#ifndef KA_STRING_CUTTER_H
#define KA_STRING_CUTTER_H

#include "KaRootExport.h"
#include "KaString.h"

// Splits one line of a linetype file at its commas, field by field.
class KA_EXPORT KaStringCutter
{
public:
  explicit KaStringCutter(const KaString& line) : m_line(line) {}

  // The text up to the next comma (false: more follows), or the rest of the line (true: the last field).
  bool getNext(KaString& out);
  // The whole rest of the line, commas included; always true.
  bool getDescription(KaString& out);
  bool atEnd() const { return m_pos >= m_line.getLength(); }

private:
  KaString m_line;
  int m_pos = 0;
};

#endif
