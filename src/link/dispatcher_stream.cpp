// Reply steps of the engine-speed stream: gear capture, engine speed with its
// gauge, thresholds and run samples, and the atmospheric pressure reading.
#include "acquisition/run_view.h"
#include "app/main1.h"
#include "link/framing.h"
#include "vehicle/bvget.h"

namespace {

// Data characters read as a hexadecimal number; raises the conversion error
// when they are missing or not hexadecimal.
int HexField(const QByteArray& data, int from, int length)
{
    // The "$" prefix makes StrToInt read the characters as hexadecimal, so "1a" becomes "$1a",
    // which is 26.
    return vcl::StrToInt(QStringLiteral("$") + QString::fromLatin1(data.mid(from, length)));
}

// Always compares exactly the first four characters, whatever the prefix length, so every prefix
// must be four characters long, and data shorter than four never matches.
bool StartsWith(const QByteArray& data, const char* prefix) { return data.left(4) == prefix; }

} // namespace

// True only while no connection is under way, the link is online, the engine-speed view is on and
// diagnostic polling is off.
bool TForm1::StreamConditionHolds() const
{
    return !Connecting && ObdOnline && RpmViewOn && !DiagPollingOn;
}

// Form2 gets the untrimmed reading, and data is then cut in place to its payload. The next request
// alternates: a 410d reply asks for 010c and a 410c reply asks for 010d. Any other reply repeats
// the request chosen after the last recognised reply.
void TForm1::GearCaptureStep(QByteArray& data)
{
    if (Form2) Form2->CaptureReading(data);
    if (StartsWith(data, "410d")) {
        GearCaptureSawSpeed = true;
        data = data.mid(4, 2);
    }
    if (StartsWith(data, "410c")) {
        GearCaptureSawSpeed = false;
        data = data.mid(4, 4);
    }
    SendCommand(GearCaptureSawSpeed ? QByteArrayLiteral("010c\r") : QByteArrayLiteral("010d\r"));
}

// Returns true only on the CAN error path. A reply that gives no engine speed returns false
// without sending a request.
bool TForm1::EngineSpeedStep(QByteArray& data, bool canError, bool falseRequest)
{
    if (canError) {
        SendCommand(QByteArrayLiteral("010c\r"));
        return true;
    }
    if (falseRequest && cbForceConn->isChecked()) SendCommand(QByteArrayLiteral("010c\r"));

    int derived = 0;
    // For example, 0x32 = 50 km/h at 25 km/h per 1000 rpm gives 2000. A speed of 0 leaves derived
    // at 0, and because data is now only two characters, the 410c test fails and the pass returns.
    if (cbUseSpd->isChecked() && StartsWith(data, "410d")) {
        data = data.mid(4, 2);
        const int kmh = HexField(data, 0, 2);
        // A gear speed of 0 gives no engine speed: the division raises, so the
        // pass stops before any sample or request.
        derived = static_cast<int>(vcl::Trunc(vcl::FDiv(kmh, RunGearSpeedPer1000) * 1000));
    }

    // After 410c, characters 4 to 7 count quarter revolutions, so "410c1af8" gives 0x1af8 = 6904
    // and then 1726.
    int rpm;
    if (derived != 0) rpm = derived;
    else if (StartsWith(data, "410c")) rpm = HexField(data, 4, 4) / 4;
    else return false;

    // The bar holds rpm/10, and past its top the scale rises to the next whole thousand: 7250
    // gives a maximum of 800, labelled 8000.
    if (pbRPM->maximum() * 10 < rpm) {
        pbRPM->setMaximum((rpm / 1000) * 100 + 100);
        lbRpmMax->setText(vcl::IntToStr(pbRPM->maximum() * 10));
    }
    pbRPM->setValue(rpm / 10);
    lbRpm->setText(vcl::IntToStr(rpm) + QStringLiteral("tr/mn"));
    const vcl::TDateTime now = vcl::Now();
    DataTrace(obdlink::TraceTimeStamp(now) + QStringLiteral("<<") + vcl::IntToStr(rpm));

    // A stop value of 0 disables stopping. The stop test runs before the start test, so a pass
    // that starts acquisition cannot also stop it.
    if (Acquiring && rpm > EditToFloat(edRstop) && EditToFloat(edRstop) != 0) {
        Acquiring = false;
        btSrpmClick(nullptr);
        DrawRunGraph();
    }
    if (AcquisitionArmed && rpm > EditToFloat(edRstart)) {
        Acquiring = true;
        AcquisitionArmed = false;
        StatusTrace(QStringLiteral("Acquisition ..."));
        AcquisitionStartTime = vcl::Now();
    }
    if (Acquiring && cbRTV->isChecked()) DrawRunGraph();
    if (Acquiring && RunSampleCount < RunSampleCapacity) {
        // With cbRH checked, the sample time is LastReplyTime rather than the time since
        // AcquisitionStartTime.
        const vcl::TDateTime elapsed = cbRH->isChecked() ? LastReplyTime : vcl::Now() - AcquisitionStartTime;
        RunSamples[RunSampleCount] = RunSample{RunSampleTime(elapsed), static_cast<float>(rpm)};
        ++RunSampleCount;
        if (RunSampleCount > RunSampleCapacity - 1) {
            btSrpmClick(nullptr);
            StatusTrace(QStringLiteral("Tampon d'acquisition plein"));
        }
    }

    SendCommand(cbUseSpd->isChecked() ? QByteArrayLiteral("010d\r") : QByteArrayLiteral("010c\r"));
    toTimer->SetEnabled(true);
    return false;
}

// Acts only while PressureMode is 1, and the first 410b reply resets it. The byte is multiplied by
// ten, so "410b64" shows 1000.
void TForm1::AtmosphericPressureStep(const QByteArray& data)
{
    if (PressureMode == 1 && StartsWith(data, "410b")) {
        PressureMode = 0;
        auto* edGPatm = findChild<QLineEdit*>(QStringLiteral("edGPatm"));
        const QString text = vcl::IntToStr(HexField(data, 4, 2) * 10);
        if (edGPatm) edGPatm->setText(text);
    }
}
