/*
 * Turns external-reference notices into lines of text, so that a test can compare a whole run of
 * them with one expected list. Sub-command notices are kept as a word and the numeric code, attach
 * notices as a bare name; the drawings, ids and names passed along are dropped.
 */
#ifndef KA_XREF_NOTICE_RECORDER_H
#define KA_XREF_NOTICE_RECORDER_H

#include "DaRodudoReactor.h"

#include <string>
#include <vector>

// Notes the external-reference sub-commands and attaches it hears of, in order; vetoes the start of a
// sub-command when told to.
class KaXrefNoticeRecorder : public DaRodudoReactor
{
public:
  // Counting does nothing: the recorder lives as long as whatever holds it, and must be
  // unregistered before that ends.
  void addRef() override {}
  void release() override {}
  using DaRodudoReactor::xrefSubCommandStart;
  void xrefSubCommandStart(KaDbDatabase*, KaXrefSubCommand code, const KaDbObjectIdArray&, const KaStringArray&,
                           const KaStringArray&, bool& vetoed) override
  {
    seen.push_back("start " + std::to_string(code));
    // Without veto the flag is left as it came, so one set by another reactor stands.
    if (veto)
      vetoed = true;
  }
  void xrefSubCommandEnd(KaDbDatabase*, KaXrefSubCommand code, const KaDbObjectIdArray&, const KaStringArray&,
                         const KaStringArray&) override
  {
    seen.push_back("end " + std::to_string(code));
  }
  void xrefSubCommandAborted(KaDbDatabase*, KaXrefSubCommand code, const KaDbObjectIdArray&, const KaStringArray&,
                             const KaStringArray&) override
  {
    seen.push_back("aborted " + std::to_string(code));
  }
  void beginAttach(KaDbDatabase*, const KaString&, KaDbDatabase*) override { seen.push_back("beginAttach"); }
  void otherAttach(KaDbDatabase*, KaDbDatabase*) override { seen.push_back("otherAttach"); }
  void abortAttach(KaDbDatabase*) override { seen.push_back("abortAttach"); }
  void endAttach(KaDbDatabase*) override { seen.push_back("endAttach"); }
  std::vector<std::string> seen;
  bool veto = false;
};

#endif
