// Texts from outside the project in the form the generated sources carry
// them: no comment mark survives whole, no character gives XML a meaning.
#include "trevanta/generate/source_text.h"

#include <gtest/gtest.h>

namespace trevanta {
namespace {

TEST(OutsideTextTest, CommentMarksAreBrokenAndXmlCharactersEscaped) {
  const struct {
    const char* text;
    const char* safe;
  } cases[] = {
      {"", ""},
      {"PLANT.ZEF", "PLANT.ZEF"},
      {"C:\\MY PLANT\\PRESS.ZEF", "C:\\MY PLANT\\PRESS.ZEF"},
      {"192.168.10.30", "192.168.10.30"},
      {"A&B PLANT.ZEF", "A&amp;B PLANT.ZEF"},
      // Every "&", so that no entity can be made.
      {"A&FOO;.ZEF", "A&amp;FOO;.ZEF"},
      {"A&amp;B.ZEF", "A&amp;amp;B.ZEF"},
      {"<B>.ZEF", "&lt;B&gt;.ZEF"},
      {"SAY \"HI\".ZEF", "SAY &quot;HI&quot;.ZEF"},
      {"IT'S.ZEF", "IT'S.ZEF"},
      {"X*) %MW5 := 1; (*.ZEF", "X* ) %MW5 := 1; ( *.ZEF"},
      // Marks that share a "*", and marks around an escaped character.
      {"(*)", "( * )"},
      {"(**)", "( ** )"},
      {"(*<*)", "( *&lt;* )"},
      // Nothing to break: a blank already stands between, or the order is
      // the other way round.
      {"( * )", "( * )"},
      // Control characters, which a POSIX file name may hold and no XML
      // line may, as in the review's files; the tab stays.
      {"A\nB\x01\x7F\tC.ZEF", "A\\x0AB\\x01\\x7F\tC.ZEF"},
      {"*(", "*("},
      {")*", ")*"},
  };
  for (const auto& c : cases) EXPECT_EQ(outsideText(c.text), c.safe) << c.text;
}

}  // namespace
}  // namespace trevanta
