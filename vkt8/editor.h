// The on-line ladder editor: one network of the logged-in controller on the
// 7 x 11 editor screen, read with the programming commands and changed
// element by element, each change sent to the controller at once.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "vkt8/controller_description.h"
#include "vkt8/elements.h"
#include "vkt8/menu.h"
#include "vkt8/network.h"
#include "vkt8/online_link.h"
#include "vkt8/screens.h"

namespace plat {
class FileSystem;
}

namespace vkt8 {

// What the editor shares with the rest of the module.
struct EditorContext {
    Screens &screens;
    OnlineLink &link;
    const ControllerDescription &controller;
    const std::string &mnemonicFile;
    plat::FileSystem &files;
    const bool &controllerStopped;
    // The reference editor and the ASCII message editor, opened from the menus.
    std::function<void()> openReferences;
    std::function<void()> openMessages;
};

class NetworkEditor {
public:
    explicit NetworkEditor(EditorContext context);

    const Network &Shown() const { return net_; }
    // No network shown; the display emptied.
    void Forget();
    // The network area, the status line and the cursor.
    void Draw();

    // Locates and reads network `number`; false (and a message) when there is
    // none to show.
    bool Read(int number);
    // The editor menu, until Prev.
    void RunEditorMenu();
    // The power flow of the shown network, once; false when it is not due.
    bool PowerFlowPass();
    // Suspends power flow (the ASCII message menu).
    void SetPowerFlowAllowed(bool on) { powerFlowAllowed_ = on; }

    // Keys of the editor menus: cursor, paging, F9, F10.
    void EditorKey(plat::KeyCode key);
    // The same in the element menus, where F6 opens the reference editor.
    void ElementMenuKey(plat::KeyCode key);

    // Placing an element of a menu at the cursor.
    void Place(uint8_t type);
    void ToggleVertical();
    // F10: false when there was none, or the controller refused (the
    // network is then read again).
    bool DeleteUnderCursor();
    void ChangeReference();
    void NewNetwork();

private:
    // One node command of function 13: the count, the sub-function and its
    // parameters; true when the controller accepted it.  A refusal gives the
    // controller's error report, no reply "COMMUNICATION ERROR".
    bool Command(uint8_t sub, std::vector<uint8_t> parameters, bool polls);
    enum class Located { Found, Adjusted, Empty, Refused, NoReply };
    Located Locate(int number);
    std::optional<uint32_t> SegmentEnd(int segment, int *lastNetwork);
    bool ReadNodes();

    void DrawCell(int column, int row);
    void DrawCursor();
    void MoveCursor(int row, int column);
    void DrawStatus();
    std::string Mnemonic(const LinkNode &n) const;

    // Reference entry for node `row` of the element in hand; false on an
    // empty answer.
    bool AskReference(std::string_view prompt, std::vector<LinkNode> &element, int index,
                      uint8_t functionType);
    bool ElementValid(const std::vector<LinkNode> &element, uint8_t functionType,
                      std::optional<std::pair<int, int>> *destination) const;
    bool CreateColumnStarts(int column);
    void TakeBackColumnStarts(const Network &before);
    // The element whose nodes include the cursor cell: its top row, node
    // count and function type.
    struct Found {
        int top, count;
        uint8_t type;
    };
    std::optional<Found> FindElement(int column, int row) const;
    bool SendNode(int column, int row, const std::vector<LinkNode> &element, int top,
                  std::optional<std::pair<int, int>> oldBlock);
    void ElementMenus();
    void ColumnRowMenu();
    void InsertColumn();
    void DeleteColumn();
    void ShiftRows(bool insert);
    void ClearNetwork();
    // Deletes the element with a node in (column, row), if any, in the image
    // and the controller; false when a request failed (the image is then not
    // the controller's).
    bool DeleteElement(int column, int row);
    bool RemoveEmptyEndColumns(int column);
    bool DeleteWhole(const std::function<bool()> &steps);
    bool EmptyColumn(int column);
    bool DeleteColumnStart(int column);
    void DeleteNetworkStart();
    // Opens an editor of its own and draws the ladder screen again after it.
    void OpenOther(const std::function<void()> &editor);
    Menu GroupMenu(int group);

    // The search menu and its key.
    void SearchMenu();
    void ShowKey();
    void SearchReference();
    void StepFunction(bool back);
    void EditMnemonic();
    void EditNetworkComment();
    void NextFound();
    void KeyFromNode();
    // F1 and F2.
    void StepReferences();
    void NextCommentLine();
    // The reference a node carries, as class and number.
    std::optional<ReferenceNumbering::External> ReferenceOf(const LinkNode &n) const;
    // The row 2 text of a reference's mnemonic record.
    std::string MnemonicLine(const ReferenceNumbering::External &ref) const;

    struct SearchKey {
        bool hasReference = false;
        int referenceClass = 0, number = 0; // class -1: a constant or length
        uint16_t value = 0;                 // the internal reference (or constant)
        uint8_t type = node::Short;
        uint32_t lastFound = 0;
        bool fromStart = true;
    };
    SearchKey key_;
    int commentLine_ = 0;
    int commentNetwork_ = 0;

    EditorContext ctx_;
    Network net_;
    bool rehearsing_ = false; // DeleteWhole: requests "go in" unsent
    bool powerFlowAllowed_ = true;
    std::array<uint8_t, kColumns> power_{}; // the last power bits of each edge
    bool powerShown_ = false;
};

// Parses an answer typed for a reference: class and number.
struct TypedReference {
    int referenceClass = 0;
    long number = 0;
    bool shortForm = false; // fewer than 5 characters: a constant, length or coil
};
std::optional<TypedReference> ParseTypedReference(std::string_view answer);

} // namespace vkt8
