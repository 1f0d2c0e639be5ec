#pragma once

namespace varnelo {

// The status lines a long job shows above its bar, for the dialogs' progress window and the
// command line's bar alike.
inline constexpr const char* kLoadingStatus = "Loading...";
inline constexpr const char* kSavingStatus = "Saving...";
inline constexpr const char* kWeldingPointsStatus = "Welding Points...";
inline constexpr const char* kWeldingPolylinePointsStatus = "Welding Polyline Points...";
inline constexpr const char* kCreatingTinStatus = "Creating TIN...";
inline constexpr const char* kCreatingGridStatus = "Creating Grid...";
inline constexpr const char* kPerformingCleanupStatus = "Performing Cleanup...";
inline constexpr const char* kAddingLeavesStatus = "Adding Leaves...";
inline constexpr const char* kRemovingEnclosingStatus = "Removing Surroundign Vertexes...";
inline constexpr const char* kArrangingFaceIndexesStatus = "Arranging Face Indexes...";
inline constexpr const char* kMeasuringVolumesStatus = "Measuring Volumes...";
inline constexpr const char* kTracingContoursStatus = "Tracing Contours...";

}  // namespace varnelo
