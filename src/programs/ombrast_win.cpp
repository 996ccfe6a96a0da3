// Ombrast: takes the stamp out of names. The removal kind's rule, routes and window are the
// program; what is its own beyond them is its name, which its stamp_program call gives.
