#pragma once
// The torque fit as the power tab runs it.
class TForm1;

// Fits column c of the curve store to the first n lines of Memo3 (engine
// speeds) and Memo4 (torques in tenths of Nm), with the coefficient count of
// tbLisse; sets CoeffCount and the column's count.
void FitTorquePolynomial(TForm1* form, int c, int n);
