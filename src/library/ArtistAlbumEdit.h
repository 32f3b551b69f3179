#pragma once
// The artist/album editor without widgets: the group of one album artist, one album or
// the whole library, the summary of the settings its records share (each member the
// common value or a mixed mark), and applying only what the user changed to every record
// of the group. User-interface thread only.
#include "library/AATreeModel.h"
#include "library/LibraryDatabase.h"
#include "library/MessageDialog.h"

#include <QString>
#include <QStringList>
#include <functional>

// The combined settings of a group; "2" marks a mixed position, "xxxx" a mixed year.
struct AASummary {
    QString artist;
    QString album;
    QString swap;        // "0", "1" or "2"
    QString views;       // 32 characters
    QString categories;  // 32 characters
    QString tempo;       // Slow, Moderate, Fast
    QString loudness;    // Soft, Moderate, Loud
    QString year;
    bool operator==(const AASummary&) const = default;
};

inline constexpr char MixedYear[] = "xxxx";
// DialogUsers slot of the apply question.
inline constexpr int AAApplyDialogSlot = 3;

enum class AAEditMode { WholeLibrary = -1, Artist = 0, Album = 1 };

class ArtistAlbumEdit {
public:
    struct Hooks {
        // After applying: the tree redraws, the play list's lines refresh.
        std::function<void()> RedrawAATreeView;
        std::function<void()> RefreshPlayListDisplay;
        // The record loaded on the player (-1: none), and showing its titles again.
        std::function<int()> LoadedTrackRecord;
        std::function<void(int row)> LoadPlayerTitles;
        // The view shown.
        std::function<int()> CurrentView;
    };

    // db, dialog and tree must outlive this object.
    ArtistAlbumEdit(LibraryDatabase& db, MessageDialog& dialog, const AATreeModel& tree, Hooks hooks);

    // The node to edit (set by the tree's right click).
    int ClickedTreeNode = -1;
    // The next load shows the whole library; cleared by that load.
    bool WholeLibraryRequested = false;

    // LoadFormData: the group of ClickedTreeNode (or the whole library) and its summary.
    // False when there is nothing to show (no such node, an empty table).
    bool LoadFormData();
    AAEditMode Mode() const { return mode_; }
    int RangeFirst() const { return first_; }
    int RangeLast() const { return last_; }
    const AASummary& LoadedSummary() const { return loaded_; }
    const LibraryRecords& Records() const { return db_.Records(); }
    // "DB Info for all Tracks", "DB Info for Album : " + album or "DB Info for Artist : " + artist.
    QString Caption() const;

    // The summary of rows first..last (clamped to the table).
    static AASummary Summarise(const LibraryRecords& records, int first, int last);

    // After the categories were sorted: their summary built again from the records.
    void RefreshCategories() { loaded_.categories = Summarise(db_.Records(), first_, last_).categories; }

    // Whether edited differs from the loaded summary in what applying would look at.
    bool Changed(const AASummary& edited) const;
    // UpdateAAInfo: with a change, asks first (with ask) and applies edited to every record
    // of the group. True when it applied; "Changes applied" is then the message.
    bool UpdateAAInfo(AASummary edited, bool ask);

    // The node before (step -1) or after (+1) ClickedTreeNode in the tree's full order;
    // -1 when there is none.
    int StepNode(int step) const;

private:
    void ApplyToRecord(int row, const AASummary& edited, int current_view);

    LibraryDatabase& db_;
    MessageDialog& dialog_;
    const AATreeModel& tree_;
    Hooks hooks_;
    AAEditMode mode_ = AAEditMode::Artist;
    int first_ = 0;
    int last_ = -1;
    AASummary loaded_;
};
