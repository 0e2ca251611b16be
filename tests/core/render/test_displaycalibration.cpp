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
  void TearDown() override { ClearFileSystem(); }
  std::string File() const { return filetest::ReadDisk(mFolder.Path() / "calibration.xml"); }

  filetest::TempFolder mFolder{"calibrationfile"};
  TAdapterIdentifier mId;
};

TEST_F(Calibration, StepKeptForTheSameRendererAndDriverOnly) {
  EXPECT_EQ(KeptCalibrationStep(mId), -1);  // no file yet
  KeepCalibrationStep(mId, 7);
  EXPECT_EQ(KeptCalibrationStep(mId), 7);
  EXPECT_NE(File().find("Step=\"7\""), std::string::npos) << File();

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
  auto withStep = [&](const char* step) {
    std::string text = kept;
    text.replace(text.find("Step=\"5\""), 8, std::string("Step=\"") + step + "\"");
    return text;
  };
  for (const std::string& text : {withStep("12"), withStep("-1"), withStep("a"), withStep(""), std::string("<Calib"),
                                   std::string("<Other Renderer=\"x\"/>")}) {
    filetest::WriteFile(mFolder.Path() / "calibration.xml", text);
    EXPECT_EQ(KeptCalibrationStep(mId), -1) << text;
  }
}

TEST(CalibrationOffset, StepsOfATenthFromHalfAPixelBack) {
  EXPECT_FLOAT_EQ(CalibrationOffset(0), -0.5f);
  EXPECT_NEAR(CalibrationOffset(3), -0.2f, 1e-6);
  EXPECT_NEAR(CalibrationOffset(9), 0.4f, 1e-6);
}

}  // namespace
