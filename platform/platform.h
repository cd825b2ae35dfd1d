// Everything outside a program: the text screen, the keyboard, the files of the
// working directory, the list devices, the serial port and program start.
// Programs reach the outside world only through a Platform, so that every
// program runs headless in a test exactly as it runs in a terminal.
#pragma once

namespace plat {

class Screen;
class Keyboard;
class FileSystem;
class ListDevices;
class SerialPort;
class ProgramLauncher;

struct Platform {
    Screen &screen;
    Keyboard &keyboard;
    FileSystem &files;
    ListDevices &lists;
    SerialPort &serial;
    ProgramLauncher &launcher;
};

} // namespace plat
