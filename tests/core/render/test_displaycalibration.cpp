// ctest-labels: unit display
// The calibration's file alone, without a device: the step kept for a renderer and driver, read
// back only for the same ones.
#include "core/render/displaycalibration.h"

#include <gtest/gtest.h>

#include <string>

#include "core/platform/file.h"
#include "tests/core/platform/filetest.h"

namespace {

class Calibration : public testing::Test {
 protected:
  void SetUp() override {
    ClearFileSystem();
    SetDataFolders(mFolder.Path().string().c_str(), "", "");
    mId.description = "llvmpipe (LLVM 15.0.6, 256 bits)";
    mId.driver = "4.5 (Compatibility Profile) Mesa 22.3.6";
  }
  // TearDown runs before the fixture's members are destroyed, so the file system is cleared while
  // mFolder still exists.
  void TearDown() override { ClearFileSystem(); }
  // Reads the disk directly, past the calibration functions; an empty string is what the tests
  // expect when nothing was written.
  std::string File() const { return filetest::ReadDisk(mFolder.Path() / "calibration.xml"); }

  filetest::TempFolder mFolder{"calibrationfile"};
  TAdapterIdentifier mId;
};

TEST_F(Calibration, StepKeptForTheSameRendererAndDriverOnly) {
  EXPECT_EQ(KeptCalibrationStep(mId), -1);  // no file yet
  KeepCalibrationStep(mId, 7);
  EXPECT_EQ(KeptCalibrationStep(mId), 7);
  EXPECT_NE(File().find("Step=\"7\""), std::string::npos) << File();

  // One field differs at a time, so a mismatch in the driver or in the description is enough by
  // itself to refuse the record.
  TAdapterIdentifier otherDriver = mId;
  otherDriver.driver += " (patched)";
  EXPECT_EQ(KeptCalibrationStep(otherDriver), -1);
  TAdapterIdentifier otherRenderer = mId;
  otherRenderer.description = "another renderer";
  EXPECT_EQ(KeptCalibrationStep(otherRenderer), -1);

  KeepCalibrationStep(mId, 2);  // a later answer replaces the earlier one
  EXPECT_EQ(KeptCalibrationStep(mId), 2);
}

TEST_F(Calibration, AnAdapterWithoutANameKeepsNothing) {
  TAdapterIdentifier nameless;
  KeepCalibrationStep(nameless, 4);
  EXPECT_EQ(File(), "");
  EXPECT_EQ(KeptCalibrationStep(nameless), -1);
}

TEST_F(Calibration, DamagedFilesAreNotTaken) {
  KeepCalibrationStep(mId, 5);
  const std::string kept = File();
  // Swaps the 8 characters of Step="5" in a copy of the good file, so each damaged text differs
  // from a valid record in that one value.
  auto withStep = [&](const char* step) {
    std::string text = kept;
    text.replace(text.find("Step=\"5\""), 8, std::string("Step=\"") + step + "\"");
    return text;
  };
  // "12" is a well-formed number, so parsing alone is not enough: the range must be checked too.
  // The last two texts are cut-off XML and a different root element.
  for (const std::string& text : {withStep("12"), withStep("-1"), withStep("a"), withStep(""), std::string("<Calib"),
                                   std::string("<Other Renderer=\"x\"/>")}) {
    filetest::WriteFile(mFolder.Path() / "calibration.xml", text);
    EXPECT_EQ(KeptCalibrationStep(mId), -1) << text;
  }
}

// The vector drawer's answer shares the record: each answer kept leaves the other in place for the
// same renderer and driver; another renderer's record replaces both.
TEST_F(Calibration, SpanAnswerKeptBesideTheStep) {
  TSpanCalibration span;
  EXPECT_FALSE(KeptSpanCalibration(mId, 127, 256, span));
  KeepCalibrationStep(mId, 7);
  KeepSpanCalibration(mId, {92, 256});
  EXPECT_EQ(KeptCalibrationStep(mId), 7);
  // The limits passed in are inclusive: probe 92 is below 127, and a batch of 256 equals its
  // limit.
  ASSERT_TRUE(KeptSpanCalibration(mId, 127, 256, span));
  EXPECT_EQ(span.probe, 92);
  EXPECT_EQ(span.batchCapacity, 256);
  KeepCalibrationStep(mId, 3);
  // Cleared so that the values checked next must come from this read and not from the one before.
  span = {};
  ASSERT_TRUE(KeptSpanCalibration(mId, 127, 256, span)) << File();
  EXPECT_EQ(span.probe, 92);
  EXPECT_EQ(KeptCalibrationStep(mId), 3);
  // Answers beyond what the drawer can use are not taken.
  EXPECT_FALSE(KeptSpanCalibration(mId, 63, 256, span));
  // The probe fits here, but the batch of 256 exceeds 128; one value out of bounds refuses the
  // whole answer.
  EXPECT_FALSE(KeptSpanCalibration(mId, 127, 128, span));

  TAdapterIdentifier other = mId;
  other.driver += " (patched)";
  EXPECT_FALSE(KeptSpanCalibration(other, 127, 256, span));
  KeepSpanCalibration(other, {5, 64});
  ASSERT_TRUE(KeptSpanCalibration(other, 127, 256, span));
  EXPECT_EQ(span.probe, 5);
  EXPECT_EQ(span.batchCapacity, 64);
  // The new record does not inherit the step 3 that was kept for mId.
  EXPECT_EQ(KeptCalibrationStep(other), -1);
  EXPECT_EQ(KeptCalibrationStep(mId), -1);
  EXPECT_FALSE(KeptSpanCalibration(mId, 127, 256, span));
}

TEST_F(Calibration, DamagedSpanAnswersAreNotTaken) {
  KeepSpanCalibration(mId, {92, 256});
  const std::string kept = File();
  // Must hold before the loop: replace() throws if find() returns npos.
  ASSERT_NE(kept.find("SpanProbe=\"92\""), std::string::npos) << kept;
  // "9 2" and "92x" start with valid digits, so the whole value has to parse; 128 is one past the
  // limit of 127.
  for (const char* probe : {"x", "", "-1", "9 2", "92x", "128"}) {
    std::string text = kept;
    text.replace(text.find("SpanProbe=\"92\""), 14, std::string("SpanProbe=\"") + probe + "\"");
    filetest::WriteFile(mFolder.Path() / "calibration.xml", text);
    TSpanCalibration span;
    EXPECT_FALSE(KeptSpanCalibration(mId, 127, 256, span)) << text;
  }
  // A good probe without its batch capacity is refused, as the two are taken together.
  std::string noBatch = kept;
  noBatch.replace(noBatch.find("SpanBatch=\"256\""), 15, "");
  filetest::WriteFile(mFolder.Path() / "calibration.xml", noBatch);
  TSpanCalibration span;
  EXPECT_FALSE(KeptSpanCalibration(mId, 127, 256, span)) << noBatch;
}

// The offset is step / 10 - 0.5, so step 3 gives 0.3 - 0.5 = -0.2 and step 9 gives 0.4. Tenths are
// not exact in binary, hence the tolerance.
TEST(CalibrationOffset, StepsOfATenthFromHalfAPixelBack) {
  EXPECT_FLOAT_EQ(CalibrationOffset(0), -0.5f);
  EXPECT_NEAR(CalibrationOffset(3), -0.2f, 1e-6);
  EXPECT_NEAR(CalibrationOffset(9), 0.4f, 1e-6);
}

}  // namespace
