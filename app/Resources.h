#pragma once

#include "app/DialogTemplate.h"

namespace varnelo {

// Dialog templates and control ids of the program's windows.

// Main dialog 102.
inline constexpr int kIdLoadInputData = 1000;
inline constexpr int kIdCreateTinGrid = 1001;
inline constexpr int kIdGeneralizePolylines = 1002;
inline constexpr int kIdExit = 1004;
// Added to the four actions: the map view's button and the loaded file's name and counts.
inline constexpr int kIdMapView = 1005;
inline constexpr int kIdLoadedFileText = 1006;
// The About entry of the main window's system menu, and its text (string 101).
inline constexpr unsigned kIdmAboutBox = 0x0010;
inline constexpr const char* kAboutMenuText = "&About VRN...";
// The map view's entry of the same menu.
inline constexpr unsigned kIdmMapView = 0x0020;
inline constexpr const char* kMapViewMenuText = "&Map View...";
// Volumes between the TIN and a base, from the same menu.
inline constexpr unsigned kIdmVolumes = 0x0030;
inline constexpr const char* kVolumesMenuText = "&Volumes...";

// Progress dialog 133; its Cancel button has the stock id kIdCancel.
inline constexpr int kIdProgressBar = 1018;
inline constexpr int kIdProgressStatus = 1019;

// Create TIN&Grid dialog 132.
inline constexpr int kIdCreate = 1001;
inline constexpr int kIdWeldPoints = 1005;
inline constexpr int kIdWeldTolerance = 1006;
inline constexpr int kIdCountsText = 1010;
inline constexpr int kIdCreateGrid = 1011;
inline constexpr int kIdInvertZ = 1012;
inline constexpr int kIdSubstituteZeroZ = 1013;
inline constexpr int kIdGridResolution = 1014;
inline constexpr int kIdZeroZSubstitute = 1015;
inline constexpr int kIdCreateSave = 1016;
inline constexpr int kIdCreateClose = 1017;
inline constexpr int kIdExtentsText = 1018;
inline constexpr int kIdLowerLeftX = 1019;
inline constexpr int kIdUpperRightLabel = 1020;
inline constexpr int kIdGridExtentsBox = 1021;
inline constexpr int kIdLowerLeftY = 1023;
inline constexpr int kIdUpperRightX = 1024;
inline constexpr int kIdUpperRightY = 1025;
inline constexpr int kIdLowerLeftLabel = 1026;
inline constexpr int kIdXLabel = 1027;
inline constexpr int kIdYLabel = 1028;
inline constexpr int kIdResolutionLabel = 1029;
// The grid for a GIS: NODATA outside the TIN, and the rasters written on Save beside the
// grid file.
inline constexpr int kIdNoDataOutside = 1030;
inline constexpr int kIdNoDataValue = 1031;
inline constexpr int kIdAlsoWriteLabel = 1032;
inline constexpr int kIdWriteGeoTiff = 1033;
inline constexpr int kIdWriteAsciiGrid = 1034;
// Hard breaklines: the layers whose polylines the TIN keeps as edges, and what the last
// Create made of them.
inline constexpr int kIdBreaklineLayersLabel = 1035;
inline constexpr int kIdBreaklineLayers = 1036;
inline constexpr int kIdBreaklinesText = 1037;
// Which files the last Save wrote, below the raster boxes.
inline constexpr int kIdSavedFilesText = 1038;
// Breaklines without heights: the draped and the soft layers.
inline constexpr int kIdDrapeLayersLabel = 1039;
inline constexpr int kIdDrapeLayers = 1040;
inline constexpr int kIdSoftLayersLabel = 1041;
inline constexpr int kIdSoftLayers = 1042;
// Trimming the TIN: the boundary layers, the longest side a face may keep, and what the last
// Create removed.
inline constexpr int kIdBoundaryLayersLabel = 1043;
inline constexpr int kIdBoundaryLayers = 1044;
inline constexpr int kIdMaxEdgeLabel = 1045;
inline constexpr int kIdMaxEdge = 1046;
inline constexpr int kIdTrimText = 1047;

// Generalize Polylines dialog 131.
inline constexpr int kIdGeneralizeTolerance = 1006;
inline constexpr int kIdSkipOriginalLayer = 1011;
inline constexpr int kIdGeneralize = 1012;
inline constexpr int kIdGeneralizeClose = 1013;
inline constexpr int kIdGeneralizeSave = 1014;
inline constexpr int kIdGeneralizeInfo = 1015;

const DialogTemplate& AboutTemplate();       // 100
const DialogTemplate& MainTemplate();        // 102
const DialogTemplate& GeneralizeTemplate();  // 131
const DialogTemplate& CreateTemplate();      // 132
const DialogTemplate& ProgressTemplate();    // 133

}  // namespace varnelo
