// The on-line module's program object: the connection, the controller
// description, the screen and the menus that drive them.
#pragma once

#include <string>
#include <string_view>

#include "common/frame.h"
#include "vkt8/connection_settings.h"
#include "vkt8/controller_description.h"
#include "vkt8/editor.h"
#include "vkt8/menu.h"
#include "vkt8/message_editor.h"
#include "vkt8/online_link.h"
#include "vkt8/reference_editor.h"
#include "vkt8/screens.h"
#include "vkt8/session.h"

namespace vkt8 {

// Location numbers shown after "ERROR IN LINE" when a step fails.
namespace where {
inline constexpr int StartUp = 100, Login = 200, Status = 300, Commands = 400, Ports = 500,
                     Mnemonics = 600, Exit = 700, Editor = 800;
}

class Program {
public:
    explicit Program(plat::Platform &platform);
    void Run();

    // Ends the module after a failure it cannot go on from: the message,
    // then " PROGRAM MUST BE RESTARTED", each acknowledged with Enter.
    [[noreturn]] void EndModule(std::string_view message);
    // "ERROR IN LINE" with the step that failed and the failure's code.
    [[noreturn]] void Fail(int code);

private:
    void StartUp();
    Menu TopMenu();
    Menu PortMenu();

    bool LoginItem();
    bool LogoutItem();
    bool EditorItem();
    bool StopItem();
    bool StartItem();
    bool ClearItem();
    bool StatusItem();
    bool MnemonicFileItem();
    bool QuitItem();

    // Port menu items.
    bool ViewPorts();
    bool ChangePort(void (Program::*change)());
    void AskAddress();
    void NextBaud();
    void NextParity();
    void ToggleStopBits();
    bool ToggleMonitor();

    // A controller command after its checks and confirm box, then the status.
    bool ControllerCommand(bool wantStopped, std::string_view request,
                           const plclink::LinkRequest &command);
    void ShowStatus();
    void OpenMnemonicFile(const std::string &name);
    void DrawEditor();

    plat::Platform &p_;
    common::Frame frame_;
    Screens screens_;
    ConnectionSettings settings_;
    ControllerDescription controller_;
    OnlineLink link_;
    bool controllerStopped_ = false;
    std::string mnemonicFile_; // the open mnemonic file; empty: none
    ReferenceEditor references_;
    MessageEditor messages_;
    NetworkEditor editor_;
};

} // namespace vkt8
