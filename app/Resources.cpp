/*
 * Holds the dialogs' layouts as constant data. A function builds its template as a local static on
 * the first call and returns a reference to that one object, valid until the program ends. A
 * control row gives id, kind, x, y, width, height, text and style bits, measured in dialog units
 * that TemplateDialog turns into pixels. The widgets are made in row order, which is also Qt's
 * default Tab order. Ids have to differ within one dialog, not between dialogs, since a
 * TemplateDialog looks them up in its own map.
 */
#include "app/Resources.h"

namespace varnelo {

namespace {

// TemplateDialog reads kBorder as the edit's frame and kTabStop as being in reach of the Tab key.
constexpr unsigned kEditStyle = kTabStop | kBorder | kAutoHScroll;
// Without kResizable, BuildWindow fixes the window at the template's size.
constexpr unsigned kFixedDialog = kCaption | kSystemMenu | kModalFrame;

using K = ControlKind;

}  // namespace

// Rows with kNoId get no entry in the dialog's item map, so Item cannot reach them. kIdOk works
// without a handler: Command then falls back to OnOK.
const DialogTemplate& AboutTemplate() {
  static const DialogTemplate about{100,
                                    "About VRN",
                                    170,
                                    62,
                                    kFixedDialog,
                                    {
                                        {kNoId, K::Icon, 14, 14, 21, 20, "", 0},
                                        {kNoId, K::Static, 42, 14, 114, 8, "VRN, Version 1.0", 0},
                                        {kNoId, K::Static, 42, 26, 114, 8, "TIN, grid and polyline tools", 0},
                                        {kIdOk, K::DefaultPushButton, 113, 41, 50, 14, "OK", kTabStop},
                                    }};
  return about;
}

// E&XIT is the default button, so Enter runs it unless another enabled push button has the focus.
// "&Create TIN&&Grid" appears as "Create TIN&Grid", with C as its mnemonic. The file text is 17
// units high, a little over two font heights of 8, and ends at 90 + 17 = 107, just inside the
// Actions box, which ends at 7 + 101 = 108.
const DialogTemplate& MainTemplate() {
  static const DialogTemplate main{
      102,
      "Varnelo",
      155,
      140,
      kCaption | kSystemMenu | kMinimizeBox | kResizable | kAppWindow,
      {
          {kIdLoadInputData, K::PushButton, 32, 25, 89, 14, "&Load Input Data", kTabStop},
          {kIdGeneralizePolylines, K::PushButton, 32, 49, 89, 14, "&Generalize Polylines", kTabStop},
          {kIdCreateTinGrid, K::PushButton, 32, 73, 89, 14, "&Create TIN&&Grid", kTabStop},
          {kIdExit, K::DefaultPushButton, 53, 119, 50, 14, "E&XIT", kTabStop},
          {kNoId, K::GroupBox, 7, 7, 141, 101, "Actions:", 0},
          {kIdMapView, K::PushButton, 108, 119, 40, 14, "&View...", kTabStop},
          {kIdLoadedFileText, K::Static, 15, 90, 127, 17, "", 0},
      }};
  return main;
}

// No row is a default push button, so BuildWindow sets no m_defaultButton here. The group boxes
// may follow the controls they frame because BuildWindow lowers them afterwards. "Static" stays
// visible in Info until another text is set.
const DialogTemplate& GeneralizeTemplate() {
  static const DialogTemplate generalize{
      131,
      "Generalize Polylines",
      181,
      172,
      kFixedDialog,
      {
          {kIdGeneralizeTolerance, K::Edit, 102, 18, 70, 14, "", kEditStyle},
          {kIdSkipOriginalLayer, K::AutoCheckBox, 17, 37, 119, 10, "Skip objects in layer \"ORIGINAL\"",
           kTabStop},
          {kIdGeneralize, K::PushButton, 124, 66, 50, 14, "&Generalize", kTabStop},
          {kIdGeneralizeSave, K::PushButton, 124, 84, 50, 14, "&Save", kTabStop},
          {kIdGeneralizeClose, K::PushButton, 124, 151, 50, 14, "&Close", kTabStop},
          {kNoId, K::GroupBox, 7, 7, 167, 47, "Parameters:", 0},
          {kNoId, K::Static, 17, 21, 82, 8, "Generalization Tolerance:", 0},
          {kNoId, K::GroupBox, 7, 61, 108, 104, "Info:", 0},
          {kIdGeneralizeInfo, K::Static, 15, 73, 96, 62, "Static", 0},
      }};
  return generalize;
}

// Edges to respect when adding controls: the TIN and grid groups end at x 7 + 220 = 227, and the
// Trim TIN group runs from 233 to 313, which leaves a margin of 7 in the width of 320. The Info
// group ends at y 210 + 149 = 359, level with Close at 345 + 14, again 7 short of the height of
// 366.
const DialogTemplate& CreateTemplate() {
  // A label 8 units high has one line for its caption: "Soft breaklines from layers:" may run from
  // 15 to 115, and its edit starts at 118. Rows appended at the end come last in the Tab order,
  // wherever they stand on the dialog.
  static const DialogTemplate create{
      132,
      "Create TIN&Grid",
      320,
      366,
      kFixedDialog,
      {
          {kIdCreateGrid, K::AutoCheckBox, 15, 102, 53, 10, "Create Grid", kTabStop},
          {kIdGridResolution, K::Edit, 177, 100, 44, 14, "", kEditStyle},
          {kIdInvertZ, K::AutoCheckBox, 15, 118, 79, 10, "Invert Z Coordinate", kTabStop},
          {kIdZeroZSubstitute, K::Edit, 144, 132, 77, 14, "", kEditStyle},
          {kIdLowerLeftX, K::Edit, 87, 164, 61, 14, "", kEditStyle},
          {kIdLowerLeftY, K::Edit, 153, 164, 61, 14, "", kEditStyle},
          {kIdUpperRightX, K::Edit, 87, 182, 61, 14, "", kEditStyle},
          {kIdUpperRightY, K::Edit, 153, 182, 61, 14, "", kEditStyle},
          {kIdCreate, K::PushButton, 177, 215, 50, 14, "C&reate", kTabStop},
          {kIdCreateSave, K::PushButton, 177, 235, 50, 14, "&Save", kTabStop},
          {kIdWeldPoints, K::AutoCheckBox, 15, 20, 79, 10, "Weld Loaded Points", kTabStop},
          {kNoId, K::Static, 15, 36, 62, 8, "Welding Tolerance:", 0},
          {kIdWeldTolerance, K::Edit, 83, 33, 63, 14, "", kEditStyle},
          {kNoId, K::GroupBox, 7, 7, 220, 79, "TIN Parameters:", 0},
          {kNoId, K::GroupBox, 7, 210, 163, 149, "Info:", 0},
          {kIdCountsText, K::Static, 15, 223, 139, 98, "Static", 0},
          {kIdCreateClose, K::PushButton, 177, 345, 50, 14, "&Close", kTabStop},
          {kNoId, K::GroupBox, 7, 88, 220, 120, "Grid Parameters:", 0},
          {kIdSubstituteZeroZ, K::AutoCheckBox, 15, 134, 128, 10,
           "Substitute Zero Z Coordinate With:", kTabStop},
          {kIdUpperRightLabel, K::Static, 20, 184, 66, 8, "Upper Right Corner:", 0},
          {kIdExtentsText, K::Static, 98, 223, 66, 98, "Static", 0},
          {kIdGridExtentsBox, K::GroupBox, 14, 148, 206, 54, "Grid Extents:", 0},
          {kIdLowerLeftLabel, K::Static, 20, 166, 62, 8, "Lower Left Corner:", 0},
          {kIdXLabel, K::Static, 113, 154, 8, 8, "X", 0},
          {kIdYLabel, K::Static, 179, 154, 8, 8, "Y", 0},
          {kIdResolutionLabel, K::Static, 123, 103, 52, 8, "Grid Resolution:", 0},
          // In the free places of the grid group and below Save.
          {kIdNoDataOutside, K::AutoCheckBox, 98, 118, 78, 10, "NODATA outside the TIN", kTabStop},
          {kIdNoDataValue, K::Edit, 177, 116, 44, 14, "", kEditStyle},
          {kIdAlsoWriteLabel, K::Static, 177, 254, 50, 8, "Also write:", 0},
          {kIdWriteGeoTiff, K::AutoCheckBox, 177, 265, 50, 10, "GeoTIFF", kTabStop},
          {kIdWriteAsciiGrid, K::AutoCheckBox, 177, 277, 50, 10, "ASCII grid", kTabStop},
          // Right of the weld tolerance, and in the Info group below the extents.
          {kIdBreaklineLayersLabel, K::Static, 150, 21, 71, 8, "Breaklines from layers:", 0},
          {kIdBreaklineLayers, K::Edit, 150, 33, 71, 14, "", kEditStyle},
          {kIdBreaklinesText, K::Static, 98, 289, 66, 64, "", 0},
          // Below them in the TIN group, which grew for them; the controls below moved down.
          {kIdDrapeLayersLabel, K::Static, 15, 54, 100, 8, "Draped breaklines from layers:", 0},
          {kIdDrapeLayers, K::Edit, 118, 51, 103, 14, "", kEditStyle},
          {kIdSoftLayersLabel, K::Static, 15, 70, 100, 8, "Soft breaklines from layers:", 0},
          {kIdSoftLayers, K::Edit, 118, 67, 103, 14, "", kEditStyle},
          // Between the raster boxes and Close.
          {kIdSavedFilesText, K::Static, 177, 289, 50, 22, "", 0},
          // A column of its own right of the TIN and grid groups, so that no control moves.
          {kNoId, K::GroupBox, 233, 7, 80, 110, "Trim TIN:", 0},
          {kIdBoundaryLayersLabel, K::Static, 240, 21, 68, 8, "Boundary from layers:", 0},
          {kIdBoundaryLayers, K::Edit, 240, 33, 66, 14, "", kEditStyle},
          {kIdMaxEdgeLabel, K::Static, 240, 53, 68, 8, "Max. edge length:", 0},
          {kIdMaxEdge, K::Edit, 240, 65, 66, 14, "", kEditStyle},
          {kIdTrimText, K::Static, 240, 84, 68, 30, "", 0},
      }};
  return create;
}

// Without kSystemMenu the window has a title but no close button. The status row, 12 units or one
// and a half font heights, counts as one line, so FitControl turns its wrapping off. Its font is
// fitted to the template's text alone; later texts have to fit the 210 units as they are. Cancel
// is centred: 87 + 50 / 2 = 112, half of 224.
const DialogTemplate& ProgressTemplate() {
  static const DialogTemplate progress{133,
                                       "Progress",
                                       224,
                                       58,
                                       kCaption | kModalFrame,
                                       {
                                           {kIdProgressBar, K::ProgressBar, 7, 7, 210, 14, "", kBorder},
                                           {kIdProgressStatus, K::Static, 7, 22, 210, 12, "Static", 0},
                                           {kIdCancel, K::PushButton, 87, 37, 50, 14, "Cancel", kTabStop},
                                       }};
  return progress;
}

}  // namespace varnelo
