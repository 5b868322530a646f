// Parameters as game code sets and reads them: by name constants resolved once, of the type
// the controller declares; anything else ignored with one warning per animator and name.
#include <gtest/gtest.h>

#include "AnimTestSupport.h"

namespace {

const host::AnimatorParameter kSpeed{"Speed"};
const host::AnimatorParameter kGrounded{"Grounded"};
const host::AnimatorParameter kWeapon{"Weapon"};
const host::AnimatorParameter kPunch{"Punch"};
const host::AnimatorParameter kUndeclared{"Jump"};

class Parameters : public animtest::AnimTest {};

TEST_F(Parameters, StartAtTheirDefaultsAndKeepWhatIsSet) {
  ASSERT_TRUE(load("walker"));
  host::Animator& a = animatorOf("Walker");
  ASSERT_TRUE(a.hasController()) << logText();
  EXPECT_EQ(a.currentStateName(), "Idle");
  EXPECT_FLOAT_EQ(a.getFloat(kSpeed), 0.0f);
  EXPECT_TRUE(a.getBool(kGrounded));
  EXPECT_EQ(a.getInteger(kWeapon), 2);
  EXPECT_FALSE(a.getBool(kPunch));

  a.setFloat(kSpeed, 0.25f);
  a.setBool(kGrounded, false);
  a.setInteger(kWeapon, -7);
  a.setTrigger(kPunch);
  EXPECT_FLOAT_EQ(a.getFloat(kSpeed), 0.25f);
  EXPECT_FALSE(a.getBool(kGrounded));
  EXPECT_EQ(a.getInteger(kWeapon), -7);
  EXPECT_FLOAT_EQ(a.getFloat(kWeapon), -7.0f);  // numbers read as either type
  EXPECT_TRUE(a.getBool(kPunch));
  a.resetTrigger(kPunch);
  EXPECT_FALSE(a.getBool(kPunch));
  a.setInteger(kSpeed, 3);
  EXPECT_FLOAT_EQ(a.getFloat(kSpeed), 3.0f);
  EXPECT_EQ(testsupport::logLinesContaining("parameter"), 0) << logText();
}

TEST_F(Parameters, UndeclaredOrMistypedNamesAreIgnoredWithOneWarningEach) {
  ASSERT_TRUE(load("walker"));
  host::Animator& a = animatorOf("Walker");
  for (int i = 0; i < 5; ++i) {
    a.setBool(kUndeclared, true);
    a.setFloat(kUndeclared, 2.0f);
    a.setTrigger(kUndeclared);
    EXPECT_FALSE(a.getBool(kUndeclared));
    EXPECT_EQ(a.getInteger(kUndeclared), 0);
    EXPECT_FLOAT_EQ(a.getFloat(kUndeclared), 0.0f);
    a.setBool(kWeapon, true);  // an int set as a bool
    a.setTrigger(kGrounded);   // a bool set as a trigger
    frames(1);
  }
  EXPECT_EQ(testsupport::logLinesContaining("declares no parameter \"Jump\""), 1) << logText();
  EXPECT_EQ(testsupport::logLinesContaining("no bool parameter \"Weapon\""), 1) << logText();
  EXPECT_EQ(testsupport::logLinesContaining("no trigger parameter \"Grounded\""), 1) << logText();
  EXPECT_EQ(a.getInteger(kWeapon), 2);
  EXPECT_TRUE(a.getBool(kGrounded));

  // The warning is per animator: a second character warns for itself, once.
  host::Object other = host::scene::create("Other");
  auto& b = other.addComponent<host::Animator>();
  b.controller = host::Asset("characters/walker.controller.json");
  b.setBool(kUndeclared, true);
  b.setBool(kUndeclared, true);
  EXPECT_EQ(testsupport::logLinesContaining("declares no parameter \"Jump\""), 2) << logText();
  EXPECT_EQ(testsupport::logLinesContaining("animator on \"Other\""), 1) << logText();
}

TEST_F(Parameters, WithoutAControllerReadZeroQuietly) {
  host::Object object = host::scene::create("Plain");
  host::Animator& a = object.addComponent<host::Animator>();
  EXPECT_FALSE(a.hasController());
  a.setFloat(kSpeed, 1.0f);
  EXPECT_FLOAT_EQ(a.getFloat(kSpeed), 0.0f);
  EXPECT_EQ(a.currentStateName(), "");
  frames(3);
  EXPECT_EQ(testsupport::logLinesContaining("animator"), 0) << logText();
}

}  // namespace
