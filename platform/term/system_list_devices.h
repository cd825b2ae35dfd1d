// The list devices of the running system: printers are the entry LPTn / PRN
// of the working directory when it exists, otherwise a job for the print
// spooler, otherwise the file LPTn.PRN (PRN.PRN) appended to.
#pragma once

#include <sys/types.h>

#include <map>
#include <memory>
#include <string>

#include "platform/files.h"
#include "platform/list_device.h"

namespace plat::term {

class SystemListDevices : public ListDevices {
public:
    // program names the spooler job; spooler is the lp program to start.
    SystemListDevices(FileSystem &files, std::string program, std::string spooler = "/usr/bin/lp");
    ~SystemListDevices() override;

    std::unique_ptr<ListDevice> Open(std::string_view name, ListMode mode) override;
    std::unique_ptr<ListDevice> OpenDevice(std::string_view name) override;

    // Submits the spooler jobs whose devices are closed.  A program that
    // opens and closes the printer for every line still makes one job: the
    // job ends at the next key wait, or at the end of the program.
    void FinishJobs(bool all = false);

    struct Job {
        int fd = -1;
        pid_t pid = -1;
        int users = 0;        // devices open on it
        bool started = false; // something written
        bool pendingCr = false;
    };

private:
    std::unique_ptr<ListDevice> OpenPrinter(const std::string &device, std::string_view name);
    FileSystem &files_;
    std::string program_;
    std::string spooler_;
    std::map<std::string, Job> jobs_;
};

} // namespace plat::term
