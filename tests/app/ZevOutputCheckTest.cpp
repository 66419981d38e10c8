#include "KaAppTestFiles.h"
#include "ZevOutputCheck.h"

#include <gtest/gtest.h>

#include <string>

TEST(OutputCheck, EverySequenceEndsInItsSeqendAndNoSeqendStandsAlone)
{
  const QByteArray head = "  0\nSECTION\n  2\nENTITIES\n";
  const QByteArray polyline = "  0\nPOLYLINE\n  8\n0\n 66\n1\n  0\nVERTEX\n  8\n0\n  0\nVERTEX\n  8\n0\n";
  const QByteArray insert = "  0\nINSERT\n  2\nB\n 66\n     1\n  0\nATTRIB\n  2\nT\n";
  const QByteArray seqend = "  0\nSEQEND\n  8\n0\n";
  const QByteArray end = "  0\nENDSEC\n  0\nEOF\n";
  // More than the reader's block of 1 MB, with one line longer than a block: lines cut by a block's end are
  // read whole, and the line numbers count on.
  const QByteArray text = "  0\nTEXT\n  1\n" + QByteArray(3 << 19, 'x') + "\n";
  QByteArray many;
  for (int i = 0; i < 20000; ++i)
    many += polyline + seqend;
  // Codes that end in 0 or 66 but are longer numbers, values that read 0 or SEQEND, a group 66 of another entity:
  // more than a block of 64 bytes of them, none a code that counts.
  QByteArray others;
  for (int i = 0; i < 20; ++i)
    others += "  0\nLINE\n  8\n0\n 10\n0\n 20\n0\n100\nSEQEND\n 66\n1\n";
  const struct
  {
    const char* name;
    QByteArray text;
    std::string fault;
  } cases[] = {
      {"sound", head + polyline + seqend + insert + seqend + "  0\nINSERT\n  2\nB\n  0\nLINE\n" + end, ""},
      {"polyline cut", head + polyline + "  0\nLINE\n" + end,
       "the POLYLINE at line 5 is not ended by a SEQEND (LINE at line 19)"},
      {"attributes cut", head + insert + end, "the INSERT at line 5 is not ended by a SEQEND (ENDSEC at line 15)"},
      {"seqend alone", head + "  0\nLINE\n" + seqend + end, "the SEQEND at line 7 ends no sequence"},
      {"file cut", head + polyline, "the POLYLINE at line 5 is not ended by a SEQEND (the file ends)"},
      {"no last line end", head + polyline + seqend + "  0\nEOF", ""},
      {"a code on the last line", head + polyline + "  0", "the POLYLINE at line 5 is not ended by a SEQEND ( at line 19)"},
      {"two-byte line ends", QByteArray(head + polyline + "  0\nLINE\n" + end).replace("\n", "\r\n"),
       "the POLYLINE at line 5 is not ended by a SEQEND (LINE at line 19)"},
      {"longer than a block", head + text + many + "  0\nLINE\n" + seqend + end,
       "the SEQEND at line " + std::to_string(8 + 18 * 20000 + 3) + " ends no sequence"},
      {"longer than a block, sound", head + text + many + end, ""},
      {"codes and values like the ones that count", head + others + polyline + seqend + end, ""},
      {"white space around codes", head + others + "\t0 \nPOLYLINE\n66\t\n 1 \n 0\nVERTEX\n0\nLINE\n" + end,
       "the POLYLINE at line 245 is not ended by a SEQEND (LINE at line 251)"},
  };
  KaAppTestFiles files;
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    files.write(QStringLiteral("out.dxf"), c.text);
    EXPECT_EQ(ZevOutputCheck::sequenceFault(files.narrow(QStringLiteral("out.dxf"))), c.fault);
  }
}
