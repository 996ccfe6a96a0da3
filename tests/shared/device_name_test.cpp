// Names the system takes for a device, and the near misses that are ordinary names.
#include "core/device_name.h"

#include <gtest/gtest.h>

namespace stamp {
namespace {

TEST(IsDeviceName, KnowsEveryDeviceWhateverItsExtensionAndCase) {
  for (const char16_t* name : {
           u"CON",      u"con",        u"Prn",  u"AUX",      u"nul",         u"aux.txt",
           u"nul.txt",  u"NUL.tar.gz", u"COM1", u"com9.log", u"LPT1",        u"lpt9.txt",
           u"COM¹",     u"com².txt",   u"LPT³", u"CONIN$",   u"conout$.txt", u"aux ",
           u"aux .txt", u"CON:",       u"nul.", u"AUX..txt",
       }) {
    EXPECT_TRUE(IsDeviceName(name)) << testing::PrintToString(Text(name));
  }
}

TEST(IsDeviceName, LeavesOrdinaryNames) {
  for (const char16_t* name : {
           u"",
           u".",
           u"..",
           u".aux",
           u"auxiliary.txt",
           u"aux[x].txt",
           u"nul[2024].txt",
           u"xcon",
           u"COM",
           u"COM0",
           u"LPT0",
           u"COM10",
           u"com1x.log",
           u"COM⁴",
           u"LPT¹¹",
           u"CONIN",
           u"CONOUT",
           u"CON$",
           u" aux",
           u"ＡＵＸ",
           u"readme.con",
           u"report.nul",
       }) {
    EXPECT_FALSE(IsDeviceName(name)) << testing::PrintToString(Text(name));
  }
}

}  // namespace
}  // namespace stamp
