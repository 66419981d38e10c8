#ifndef KA_TEXT_FILE_CODEC_H
#define KA_TEXT_FILE_CODEC_H

#include "KaRootExport.h"
#include "KaString.h"

#include <string>
#include <vector>

// The character formats of text files exchanged with the drawing (linetype files), chosen from the
// encoding value a caller gives: 21 and 22 UTF-16 little endian, 23 UTF-16 big endian, 31 and 32
// UTF-32 little endian, 33 UTF-32 big endian, 11 UTF-8 with a byte-order mark; 0, 1 and any other
// value UTF-8 without one. Reading honours a byte-order mark whatever the value, and takes bytes that
// are no UTF-8 as Latin-1, so no line is refused.
class KA_EXPORT KaTextFileCodec
{
public:
  enum Format
  {
    kUtf8,
    kUtf8Bom,
    kUtf16Le,
    kUtf16Be,
    kUtf32Le,
    kUtf32Be
  };

  static Format formatOf(int encoding);
  // The text of the bytes, in lines (line ends LF, CR LF or CR taken off).
  static std::vector<KaString> decodeLines(const std::string& bytes, Format format);
  static std::string byteOrderMark(Format format);
  static std::string encode(const KaString& text, Format format);
};

#endif
