#ifndef KA_SAT_SAB_CONVERTER_H
#define KA_SAT_SAB_CONVERTER_H

#include "KaRootExport.h"

#include <string>
#include <vector>

// Modeler data between its binary form (SAB: what DWG and DXF files of 2013 and later keep in their data
// store) and its text form (SAT: the lines older files keep in the entity). Both forms hold the same
// records of the same modeler version, never downgraded; text of the older versions 106 and 400 is brought
// to the newer form the binary data of 2013 files needs (see toBinary). A record converts only when
// its fields are known here (the flags SAB gives as true/false are words in SAT, which word depends on the
// record), so a conversion either gives every record or fails naming the first it cannot give.
class KaSatSabConverter
{
public:
  // SAB to SAT lines, each ended by '\n'. False, with why, when a record cannot be given faithfully (also a
  // string of other than printable ASCII, which the enciphered lines of older files cannot carry).
  static bool toText(const std::vector<KaUInt8>& sab, std::string& sat, std::string& why);
  // SAT to SAB. Text of a modeler version that keeps the binary form of 2013 files (21800 on) keeps its
  // version; text of versions 106 and 400 becomes that of version 22300, as its modeler writes the same
  // solid: each record gains the fields the newer form added (an edge its parameters at its vertices, which
  // only a straight curve or an ellipse gives without a modeler), an asmheader record comes first. Other older versions,
  // records or curves fail, naming what does not convert. The newer head names the date of the save;
  // an older one that gives none takes saveDate ("Wed Jan  1 00:00:00 2020" as ctime gives it; the epoch's
  // when empty).

  static bool toBinary(const std::string& sat, std::vector<KaUInt8>& sab, std::string& why,
                       const std::string& saveDate = {});

  // One SAT line as DXF files and DWG files before 2013 keep it: each character but the space enciphered.
  static std::string encipher(const std::string& line);
  static std::string decipher(const std::string& line);
  // A DXF group's value for stored bytes: '^' and control characters in DXF's caret form, and back.
  static std::string toDxfValue(const std::string& bytes);
  static std::string fromDxfValue(const std::string& value);
};

#endif
