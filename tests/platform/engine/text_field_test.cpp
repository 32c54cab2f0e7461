/*
 * Puts a text field and its label into a small scene, then clicks, types and erases to check
 * focus, filtering and the length limit. The typed text is checked straight away, while the label
 * is read only after a frame has run.
 */
#include <gtest/gtest.h>

#include "common/runtime_fixture.h"
#include "platform/engine/ui/text_field.h"
#include "platform/engine/ui/ui_events.h"

namespace {

class TextFieldTest : public testing_support::RuntimeFixture {
 protected:
  // The limits are set once the scene has loaded and before anything is typed, as they apply while
  // typing.
  engine::TextField& Make(const char* allowed, int maxLength) {
    LoadScene(R"([{"name": "Canvas", "components": [{"type": "UiRoot"}], "children": [
        {"name": "Field", "rect": {"size": [200, 40]},
         "components": [{"type": "TextField", "txtText": "#Canvas/Field/Text",
                         "placeholder": "Name"}],
         "children": [{"name": "Text", "components": [{"type": "TextLabel"}]}]}]}])");
    auto* f = Find("Canvas/Field")->Get<engine::TextField>();
    f->allowed = allowed;
    f->maxLength = maxLength;
    return *f;
  }
  std::string Shown() { return Find("Canvas/Field/Text")->Get<engine::TextLabel>()->text; }
};

TEST_F(TextFieldTest, AClickFocusesItTypingKeepsTheAllowedCharactersAndTheLabelFollows) {
  engine::TextField& f = Make("name", 8);
  Frames(1);
  EXPECT_EQ(Shown(), "Name") << "the placeholder while empty";
  ASSERT_TRUE(rt().Ui().Click(*Find("Canvas/Field")));
  EXPECT_EQ(engine::TextField::Focused(), &f);
  f.Type("my castle/../x");
  // Dropping the blank leaves m, y, c, a, s, t, l, e, which already fills the 8 places, so the x
  // is lost.
  EXPECT_EQ(f.text, "mycastle") << "no blanks, slashes or dots, and 8 at most";
  f.Erase();
  Frames(1);
  EXPECT_EQ(Shown(), "mycastl|");
  Find("Canvas/Field")->SetActive(false);
  EXPECT_EQ(engine::TextField::Focused(), nullptr) << "an inactive field loses the focus";

  engine::TextField& seed = Make("digits", 10);
  seed.Type("12a-34");
  EXPECT_EQ(seed.text, "1234");
}

}  // namespace
