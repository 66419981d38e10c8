/*
 * Checks the system services that the program and its core build on: the message catalogue with
 * its numbers and texts, file queries and opening, environment variables, the refusal of module
 * names that carry a folder, and the test for a compound signature in a stream. Most tests make
 * their own service object, but the environment and the loaded modules belong to the process, so
 * the variables used have names of their own.
 */
#include "KaAppTestFiles.h"
#include "KaError.h"
#include "KaResultOf.h"
#include "KaRxDynamicLinker.h"
#include "KaMemoryStreamImpl.h"
#include "KaRxObjectImpl.h"
#include "KaStreamBuf.h"
#include "RxSystemServicesImpl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// Turns a plain argument list into the va_list pointer that formatMessage takes. The arguments
// must fit the placeholders of the code's text in number and type, with wide strings for %ls, as
// the compiler can't check them.
KaString format(RxSystemServicesImpl& services, unsigned code, ...)
{
  va_list args;
  va_start(args, code);
  KaString text = services.formatMessage(code, &args);
  va_end(args);
  return text;
}
} // namespace

TEST(MessageCatalogue, EntriesTheProgramAndCoreRelyOn)
{
  RxSystemServicesImpl services;
  const struct
  {
    unsigned code;
    const wchar_t* text;
  } cases[] = {
      {0, L"No error"},
      {3, L"Not implemented yet"},
      {4, L"Not applicable"},
      {9, L"Out of memory"},
      {26, L"Key not found"},
      {46, L"Unexpected end of file"},
      {48, L"Can't open file"},
      {51, L"No filename"},
      {55, L"File internal error"},
      {76, L".dwg file recovered OK"},
      {350, L"FileAccessDenied           "},
      {389, L"OK                             "},
      {447, L"User break"},
      {469, L"Can not set environment variable"},
      {518, L"%d objects audited"},
      {907, L"  (font path: \"%ls\")"},
      {949, L"Use GsModel <NO>:"},
  };
  // Without arguments the text comes back as stored: 518 keeps its "%d" and 907 its "%ls". The
  // blanks at the end of 350 and 389 are part of the text and must not be trimmed.
  for (const auto& c : cases)
    EXPECT_EQ(services.formatMessage(c.code), KaString(c.text)) << c.code;
  EXPECT_EQ(KaString(RxSystemServicesImpl::messageText(347)).getLength(), 27);
  EXPECT_EQ(KaString(RxSystemServicesImpl::messageText(395)).getLength(), 31);
  EXPECT_EQ(RxSystemServicesImpl::messageText(943)[0], L'\n');
  EXPECT_EQ(RxSystemServicesImpl::messageText(944)[0], L'\n');
  // The code after 949 has no text; formatMessage turns that null into the "Unknown message" line
  // that a later test expects.
  EXPECT_EQ(RxSystemServicesImpl::messageText(950), nullptr);
}

TEST(MessageCatalogue, ResultCodesKeepTheirNumbersAndTexts)
{
  RxSystemServicesImpl services;
  const struct
  {
    KaResult result;
    unsigned code;
    const wchar_t* text;
  } cases[] = {
      {eOk, 0, L"No error"},
      {eNotImplementedYet, 3, L"Not implemented yet"},
      {eInvalidResBuf, 68, L"Invalid ResBuf"},
      {eDwgObjectImproperlyRead, 83, L"Object improperly read"},
      {eObjectHasWrongType, 303, L"Object has wrong type"},
      {eUserBreak, 447, L"User break"},
      {eCannotSetEnvVar, 469, L"Can not set environment variable"},
  };
  for (const auto& c : cases)
  {
    // The numeric value is compared as well, because a result code doubles as the index of its
    // message: inserting an enumerator in the middle would shift the texts after it.
    EXPECT_EQ(static_cast<unsigned>(c.result), c.code);
    EXPECT_EQ(services.formatMessage(c.result), KaString(c.text)) << c.code;
  }
}

TEST(MessageCatalogue, FormatsOverArgumentsAndNamesUnknownCodes)
{
  RxSystemServicesImpl services;
  // The count replaces the "%d" that the unformatted text keeps.
  EXPECT_EQ(format(services, 518, 12), KaString(L"12 objects audited"));
  EXPECT_EQ(format(services, 906, L"a.shx", L"b.shx"), KaString(L"Substituting font \"a.shx\" by font \"b.shx\""));
  EXPECT_EQ(services.formatMessage(950), KaString(L"Unknown message (code: 950)"));
  // An argument list for an unknown code is no problem: there is no text to format, so the code is
  // named.
  EXPECT_EQ(format(services, 12345), KaString(L"Unknown message (code: 12345)"));
}

TEST(SystemServices, FilesAndEnvironment)
{
  RxSystemServicesImpl services;
  KaAppTestFiles files;
  const QString file = files.write(QStringLiteral("f.bin"), QByteArray(10, 'x'));
  const KaString path(file.toUtf8().constData());
  const KaString folder(files.path(QString()).toUtf8().constData());

  EXPECT_TRUE(services.accessFile(path, 0));
  EXPECT_FALSE(services.accessFile(folder, 0)); // a folder is no file
  EXPECT_FALSE(services.accessFile(path + L".missing", 0));
  EXPECT_EQ(services.getFileSize(path), 10);
  // A missing file gives -1, which keeps it apart from an empty one.
  EXPECT_EQ(services.getFileSize(path + L".missing"), -1);
  // The file exists, yet both times are expected to be -1, so callers can't rely on them.
  EXPECT_EQ(services.getFileMTime(path), -1);
  EXPECT_EQ(services.getFileCTime(path), -1);

  // createFile takes the access before the share mode, while the streams' own open takes them the
  // other way round.
  EXPECT_EQ(kaResultOf([&] { services.createFile(KaString(), Zev::kFileRead, Zev::kShareDenyNo, Zev::kOpenExisting); }),
            eNoFileName);
  // Opening for reading and writing leaves the process's code page as it was.
  services.setSystemCodePage(30);
  KaSmartPtr<KaStreamBuf> pStream =
      services.createFile(path, Zev::kFileRead | Zev::kFileWrite, Zev::kShareDenyReadWrite, Zev::kOpenExisting);
  ASSERT_FALSE(pStream.isNull());
  EXPECT_EQ(pStream->length(), 10u);
  EXPECT_EQ(services.systemCodePage(), 30);

  // Filled beforehand to show that a failed lookup leaves the caller's value alone.
  KaString value(L"untouched");
  EXPECT_EQ(services.getEnvVar(L"KA_APP_TEST_UNSET_VARIABLE", value), eKeyNotFound);
  EXPECT_EQ(value, KaString(L"untouched"));
  // A letter beyond ASCII must survive the way into the environment and back.
  EXPECT_EQ(services.setEnvVar(L"KA_APP_TEST_VARIABLE", L"w\u00e9rt"), eOk);
  EXPECT_EQ(services.getEnvVar(L"KA_APP_TEST_VARIABLE", value), eOk);
  EXPECT_EQ(value, KaString(L"w\u00e9rt"));
  EXPECT_EQ(services.setEnvVar(L"", L"x"), eCannotSetEnvVar);
}

TEST(SystemServices, ModuleNamesWithAFolderNeverReachTheLinker)
{
  RxSystemServicesImpl services;
  // A step upwards, an absolute path, a backslash as separator and a bare "..": each is refused by
  // a null result.
  const wchar_t* const refused[] = {L"../elsewhere/XV_DbIO", L"/tmp/XV_DbIO", L"sub\\XV_DbIO", L".."};
  for (const wchar_t* name : refused)
  {
    EXPECT_EQ(services.loadModule(name, true), nullptr) << KaString(name).toUtf8();
    // Asks the linker too, so a module that was loaded but not returned would be noticed.
    EXPECT_EQ(karxGetLoadedModule(name), nullptr);
  }
}

TEST(SystemServices, CompoundSignatureAt128)
{
  std::vector<KaUInt8> bytes(200, 0);
  KaSmartPtr<KaStreamBuf> pPlain = KaRxObjectImpl<KaMemoryStreamImpl<KaStreamBuf>, KaStreamBuf>::createObject();
  pPlain->putBytes(bytes.data(), static_cast<KaUInt32>(bytes.size()));
  EXPECT_FALSE(IsCompound(pPlain.get()));
  const KaUInt8 signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  // Fills bytes 128 to 135 and leaves the rest zero, so the two streams differ in nothing but the
  // signature.
  std::copy(signature, signature + 8, bytes.begin() + 128);
  KaSmartPtr<KaStreamBuf> pCompound = KaRxObjectImpl<KaMemoryStreamImpl<KaStreamBuf>, KaStreamBuf>::createObject();
  pCompound->putBytes(bytes.data(), static_cast<KaUInt32>(bytes.size()));
  EXPECT_TRUE(IsCompound(pCompound.get()));
  // The check leaves the stream at its start, so whoever reads next begins with the first byte.
  EXPECT_EQ(pCompound->tell(), 0u);
}
