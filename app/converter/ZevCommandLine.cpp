/*
 * Turns the program's arguments into a checked set of conversion options and runs the batch with
 * them. The constructor does all the checking, in argument order, and stops at the first refusal,
 * so the validity flag must be consulted before the other values are used. Running then maps the
 * convertor's result to the exit status. Help and version texts are answered by static functions
 * that need no object.
 */
#include "ZevCommandLine.h"
#include "CConvertor.h"
#include "KaqXvSaveAsFilters.h"
#include "ZevPrompt.h"

#include "ZevPath.h"

namespace
{
const char* const kTitle = "ZevFileConverter";
const char* const kErrorTitle = "ZevFileConverter error";

// Empty, "0" and "OFF" are off; anything else is on.
bool switchedOn(const std::string& argument)
{
  const std::string word = ZevPath::upper(argument);
  return !(word.empty() || word == "0" || word == "OFF");
}

std::string argumentAt(const std::vector<std::string>& arguments, std::size_t i)
{
  // An index past the end reads as empty, which is how a missing optional filter reaches check().
  return i < arguments.size() ? arguments[i] : std::string();
}
} // namespace

const std::string& ZevCommandLine::usageText()
{
  static const std::string text = (
      "Command Line Format is:\n  Quoted Input Folder\n  Quoted Output Folder\n  Output_version\n"
      "    {\"ACAD9\",\"ACAD10\",\"ACAD12\",\n     \"ACAD13\",\"ACAD14\",\n     \"ACAD2000\",\"ACAD2004\",\n"
      "     \"ACAD2007\",\"ACAD2010\",\n     \"ACAD2013\",\"ACAD2018\"}\n  Output File type\n"
      "    {\"DWG\",\"DXF\",\"DXB\"}\n  Recurse Input Folder\n    {\"0\",\"1\"}\n  Audit each file\n"
      "    {\"0\",\"1\"}\n  [optional] Input files filter\n    (default: \"*.DWG;*.DXF\")\n");
  return text;
}

std::string ZevCommandLine::informationFor(const std::string& argument)
{
  if (argument == "--version")
    return "ZevFileConverter " ZEV_VERSION "\n";
  if (argument != "--help" && argument != "-h")
    return {};
  return (
      "Usage: ZevFileConverter INPUT_FOLDER OUTPUT_FOLDER VERSION TYPE RECURSE AUDIT [FILTER]\n"
      "       ZevFileConverter                  the window (needs a display)\n"
      "       ZevFileConverter --help | --version\n"
      "\n"
      "Converts each drawing of INPUT_FOLDER that FILTER matches (default \"*.DWG;*.DXF\") into OUTPUT_FOLDER,\n"
      "unattended, a line per file and a summary line.\n"
      "  VERSION  ACAD9 ACAD10 ACAD12 ACAD13 ACAD14 ACAD2000 ACAD2004 ACAD2007 ACAD2010 ACAD2013 ACAD2018\n"
      "  TYPE     DWG, DXF (ASCII DXF) or DXB (binary DXF)\n"
      "  RECURSE  1: the subfolders too (into subfolders of OUTPUT_FOLDER), 0: not\n"
      "  AUDIT    1: check and repair each drawing, 0: not\n"
      "What a conversion left out, changed or repaired is listed in OUTPUT.log beside each output,\n"
      "why a file failed in OUTPUT.err.\n"
      "Exit status: 0 every file converted without a warning, 3 every file converted but some with warnings,\n"
      "1 a file failed or the run was stopped, 2 the command line is wrong.\n");
}

std::string ZevCommandLine::normalisedFilter(std::string filter)
{
  filter = ZevPath::replaced(filter, "; ", ";");
  filter = ZevPath::replaced(filter, " ;", ";");
  // The first two passes bring the separators to a bare ";" so that this one cannot double the
  // blanks: "*.DWG; *.DXF" becomes "*.DWG;*.DXF" and then "*.DWG ; *.DXF".
  return ZevPath::replaced(filter, ";", " ; ");
}

ZevCommandLine::ZevCommandLine(const std::vector<std::string>& arguments)
{
  // Comes before any check, so that every refusal is already reported in unattended mode.
  ZevPrompt::setUnattended(true);
  const auto count = arguments.size();
  // The count includes the program name: 7 is the six required arguments, 8 adds the filter.
  if (count != 7 && count != 8)
  {
    ZevPrompt::information(kTitle, usageText());
    return;
  }
  m_valid = check(arguments);
}

// Always returns false, so check() can report and leave in one statement.
bool ZevCommandLine::refuse(const std::string& text)
{
  ZevPrompt::critical(kErrorTitle, text);
  return false;
}

// Fills the members as it goes, so after a refusal the earlier ones may already be set while
// m_valid stays false.
bool ZevCommandLine::check(const std::vector<std::string>& arguments)
{
  const std::string input = argumentAt(arguments, 1);
  if (input.empty())
    return refuse("Input Folder is empty.");
  if (ZevPath::isDir(input))
    m_input = ZevPath::absolute(input);
  else
    return refuse("Input Folder \"" + input + "\" does not exist.");

  // A missing output folder is made without a question.
  const std::string output = argumentAt(arguments, 2);
  if (output.empty())
    return refuse("Output Folder is empty.");
  // makePath() runs only when the folder is missing. A later refusal, such as a wrong version,
  // leaves the new folder in place.
  if (!ZevPath::isDir(output) && !ZevPath::makePath(output))
  {
    ZevPrompt::warning("Error", "Unable to create output folder [" + output + "]");
    return refuse("Output Folder \"" + output + "\" is invalid.");
  }
  m_output = ZevPath::absolute(output);

  const std::string versionArgument = ZevPath::upper(argumentAt(arguments, 3));
  if (versionArgument.rfind("ACAD", 0) != 0)
    return refuse("Output version \"" + versionArgument + "\" is invalid.");
  const std::string rest = ZevPath::replaced(versionArgument, "ACAD", "");
  std::string versionName;
  // Only the length is tested: "ACAD9" gives "R9", "ACAD2018" gives "2018", and three characters
  // are refused.
  if (rest.size() == 1 || rest.size() == 2)
    versionName = "R" + rest;
  else if (rest.size() == 4)
    versionName = rest;
  else
    return refuse("Output version \"" + rest + "\" is invalid.");

  const std::string type = ZevPath::upper(argumentAt(arguments, 4));
  std::string choice = versionName;
  if (type == "DWG")
    choice += " DWG";
  else if (type == "DXF")
    choice += " ASCII DXF";
  else if (type == "DXB")
    choice += " Binary DXF";
  else
    return refuse("Output File type \"" + type + "\" is invalid.");
  const KaqXvSaveAsFilters& choices = KaqXvSaveAsFilters::instance();
  // This lookup catches what the length test lets through. "ACAD99" with DWG becomes "R99 DWG",
  // which is not in the list, and so does a real version that the chosen file type does not offer.
  if (!choices.contains(choice))
    return refuse("Output version \"" + versionArgument + "\" for file type \"" + type + "\" is unsupported.");
  m_choice = choice;
  m_version = choices.version(choice);
  m_saveType = KaqXvSaveAsFilters::saveTypeOf(choice);

  m_recurse = switchedOn(argumentAt(arguments, 5));
  m_audit = switchedOn(argumentAt(arguments, 6));
  std::string filter = ZevPath::upper(argumentAt(arguments, 7));
  // The default goes through the same normalising as a given filter and ends as "*.DWG ; *.DXF".
  if (filter.empty())
    filter = "*.DWG;*.DXF";
  m_filter = normalisedFilter(filter);
  return true;
}

int ZevCommandLine::run(CConvertor& convertor) const
{
  if (!m_valid)
    return 2;
  const bool ran = convertor.startConvertion(m_input, m_filter, m_recurse, m_audit, m_output, m_version, m_saveType,
                                             nullptr, true);
  // Failures are tested before warnings, so a batch that has both returns 1 and not 3.
  if (!ran || convertor.failedFiles() > 0 || convertor.terminated())
    return 1;
  return convertor.warnedFiles() > 0 ? 3 : 0;
}
