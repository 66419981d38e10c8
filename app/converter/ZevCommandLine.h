#ifndef ZEV_COMMAND_LINE_H
#define ZEV_COMMAND_LINE_H

#include "KaDb.h"

#include <string>
#include <vector>

class CConvertor;

// The program started with arguments: an unattended batch, checked and run at once, without a window,
// a display, a timer or Qt. What is wrong with the command line is told through the prompts, which print it.
class ZevCommandLine
{
public:
  // Takes the program's arguments (the program first) and checks them, making the output folder when
  // it is missing; each refusal is told once.
  explicit ZevCommandLine(const std::vector<std::string>& arguments);

  bool isValid() const { return m_valid; }
  // Runs the batch: 0 every file converted without a warning, 3 every file converted but some with
  // warnings, 1 a batch that did not run, was stopped or had a file that failed; 2 without running for
  // a command line that is not valid.
  int run(CConvertor& convertor) const;

  // What the arguments chose: absolute folders, the output choice ("2018 ASCII DXF") with its version
  // and save type, the switches and the filter as the window writes it ("*.DWG ; *.DXF").
  const std::string& input() const { return m_input; }
  const std::string& output() const { return m_output; }
  const std::string& choice() const { return m_choice; }
  KaDb::DwgVersion version() const { return m_version; }
  KaDb::SaveType saveType() const { return m_saveType; }
  bool recurse() const { return m_recurse; }
  bool audit() const { return m_audit; }
  const std::string& filter() const { return m_filter; }

  static const std::string& usageText();
  // The text a lone "--help" ("-h") or "--version" asks for, empty for any other argument: answered
  // before anything is loaded or a window is thought of.
  static std::string informationFor(const std::string& argument);
  // Blanks around the separators dropped and every separator written " ; ".
  static std::string normalisedFilter(std::string filter);

private:
  bool refuse(const std::string& text);
  bool check(const std::vector<std::string>& arguments);

  bool m_valid = false;
  std::string m_input;
  std::string m_output;
  std::string m_choice;
  KaDb::DwgVersion m_version = KaDb::kDHL_Unknown;
  KaDb::SaveType m_saveType = KaDb::kDwg;
  bool m_recurse = false;
  bool m_audit = false;
  std::string m_filter;
};

#endif
