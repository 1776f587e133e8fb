// The two batch lines. DOS batch lines end in CR here, with no LF, as Hostaro's batch
// files always have.
#include "answers.h"

namespace telvora::install {

std::string startLine(const Answers& a) {
    std::string line = "HOSTARO ";
    line += kPorts.at(a.port).name;
    line += ',';
    line += kBaudRates.at(a.baud);
    if (!a.superPassword.empty()) {
        line += ',' + a.superPassword + ',' + a.restrictedPassword + ',' + a.restrictedDirectory;
    }
    if (a.answerModem) line += ',' + a.answerCommand;
    return line + '\r';
}

std::string stopLine(const Answers& a) {
    std::string line = "HOSTARO OFF";
    if (a.answerModem) line += ',' + a.disableCommand;
    return line + '\r';
}

} // namespace telvora::install
