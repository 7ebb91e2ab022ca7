#pragma once
// Connects the main window to a started interface simulator as a user does:
// the simulator's device typed into the port list, ELM327 chosen, the plain
// serial port, "Connecter"; true once the link is online.
#include "app/main1.h"
#include "support/obd_simulator.h"
#include "support/wait_until.h"

inline bool ConnectElm327(TForm1& form, const ObdSimulator& sim)
{
    form.ComComboBox1->setEditText(sim.SlavePath());
    form.cbIf->setCurrentIndex(1);
    form.cbAltCom->setChecked(false);
    form.Button1Click(form.Button1);
    return WaitUntil([&form] { return form.ObdOnline; });
}
