#ifndef KA_LINE_TYPE_BUILDER_H
#define KA_LINE_TYPE_BUILDER_H

#include "KaDbObjectId.h"
#include "KaGeVector2d.h"
#include "KaRootExport.h"
#include "KaString.h"

class KaDbSymbolTable;

// Reads the definitions of a linetype file, one header line and one pattern line at a time, into
// linetype records of a table.
class KA_EXPORT KaLineTypeBuilder
{
public:
  // Trims leading white space and cuts a ";;" comment; whether the line is empty now.
  static bool prepareString(KaString& line);
  // A header line ("*" name "," description): takes name and description; false for any other line.
  bool tryMeAsNameDescription(const KaString& line);
  // The pending name matched against a wildcard pattern, ignoring case.
  bool isEqName(const KaString& pattern) const;
  // Parses the pattern line of the pending header and adds the record to the linetype table; false
  // when the line is not a valid pattern line. Duplicate mode: 1 keeps an existing record of the name,
  // 2 replaces its contents, any other lets the duplicate-name error through.
  bool tryMeAsInfoAndAdd2Table(const KaString& line, KaDbSymbolTable* pLinetypes, KaDbSymbolTable* pStyles,
                               int duplicateMode);

  const KaString& name() const { return m_name; }
  const KaString& description() const { return m_description; }

  static constexpr int kMaxDescription = 47;

private:
  void resetElement();

  KaString m_name;
  KaString m_description;
  // The element being read.
  KaString m_text;
  KaDbObjectId m_styleId;
  bool m_isShape = false;
  KaGeVector2d m_offset;
  bool m_ucsOriented = false;
  bool m_upright = false;
  double m_rotation = 0.0;
  double m_scale = 1.0;
  bool m_inElement = false;
  KaString m_shapeFile;
};

// Case-insensitive wildcard match: '*' any run, '?' one character, '#' a digit, '@' a letter, '.' any
// non-alphanumeric, '~' at the start negates, ',' separates alternatives, '`' quotes the next character.
KA_EXPORT bool kaWcMatchNoCase(const KaString& text, const KaString& pattern);

#endif
