#include "sounds.h"

#include <algorithm>
#include <cmath>

namespace synth {
namespace {

double Seconds(size_t i) { return static_cast<double>(i) / kRate; }

// One gunshot: the supersonic crack, the muzzle blast's body, a low thump
// and a darker diffuse tail.
struct Shot {
  // Lengths and decays are in seconds, a decay being the time to fall to 1/e; cutoffs and thump
  // pitches are in Hz. The levels are relative, since the clip functions normalise afterwards.
  double length = 1.0;
  double crack = 1.0, crackCutoff = 2500, crackDecay = 0.004;
  double body = 0.8, bodyCutoff = 2500, bodyDecay = 0.025;
  double thump = 0.7, thumpFrom = 180, thumpTo = 70, thumpDecay = 0.04;
  double tail = 0.2, tailCutoff = 1200, tailDecay = 0.4;
};

// Sums three layers under a short attack with a tail that swells in separately. The envelopes
// start at 1 and shrink by a fixed factor per sample, which avoids an Exp call for each.
Buffer RenderShot(const Shot& p, Rng& rng) {
  Buffer b = Silence(p.length);
  OnePole crackFilter(p.crackCutoff);
  Biquad bodyFilter;
  bodyFilter.LowPass(p.bodyCutoff, 0.9);
  OnePole tailA(p.tailCutoff), tailB(p.tailCutoff);
  const double dC = DecayPerSample(p.crackDecay), dB = DecayPerSample(p.bodyDecay);
  // The pitch envelope dG runs at 0.6 of the thump's decay time, so the pitch has dropped before
  // the thump fades.
  const double dT = DecayPerSample(p.thumpDecay), dG = DecayPerSample(p.thumpDecay * 0.6);
  const double dTail = DecayPerSample(p.tailDecay), dRise = DecayPerSample(0.015);
  double eC = 1, eB = 1, eT = 1, eG = 1, eTail = 1, eRise = 1, phase = 0;
  // Half a millisecond, about 11 samples, in which the dry sound rises from 0 to avoid a click.
  const double attack = 0.0005 * kRate;
  for (size_t i = 0; i < b.size(); ++i) {
    const double n = rng.Bipolar();
    const double a = std::min(1.0, static_cast<double>(i) / attack);
    const double f = p.thumpTo + (p.thumpFrom - p.thumpTo) * eG;
    // Adding up phase step by step keeps the sine continuous while its frequency glides. With the
    // defaults f starts at 180 Hz, passes 125 Hz when eG is 0.5 and settles at 70.
    phase += 2 * kPi * f / kRate;
    // Crack and body share one noise value, so they hit as a single event.
    const double dry = crackFilter.High(n) * eC * p.crack + bodyFilter.Process(n) * eB * p.body +
                       Sin(phase) * eT * p.thump;
    // The tail draws its own noise and passes two low-passes in a row for a steeper cut. The
    // factor 1 - eRise starts at 0 and opens over about 15 ms, which is why the attack ramp isn't
    // applied to it.
    const double tail = tailB.Low(tailA.Low(rng.Bipolar())) * eTail * (1 - eRise) * p.tail * 4;
    b[i] = a * dry + tail;
    eC *= dC;
    eB *= dB;
    eT *= dT;
    eG *= dG;
    eTail *= dTail;
    eRise *= dRise;
  }
  return b;
}

// The supersonic crack of a rifle bullet or a blast front: an N-shaped
// pressure wave a fraction of a millisecond long (a jump up, a straight fall
// through zero to the same depth, a jump back), then the bright snap of its
// first reflections off the ground nearby.
void AddCrack(Buffer& b, size_t at, double amplitude, double width, double snap, double snapDecay, Rng& rng) {
  const size_t n = std::max<size_t>(2, Samples(width));
  for (size_t k = 0; k <= n && at + k < b.size(); ++k) {
    b[at + k] += amplitude * (1 - 2 * static_cast<double>(k) / static_cast<double>(n));
  }
  OnePole bright(3500);
  const double d = DecayPerSample(snapDecay);
  double e = 1;
  for (size_t k = 0; at + k < b.size() && e > 1e-4; ++k) {
    b[at + k] += bright.High(rng.Bipolar()) * e * snap;
    e *= d;
  }
}

// A rifle-calibre shot heard near the shooter: the crack first, the
// muzzle blast a moment later, then the tail: slap-back echoes off the land
// (bright at first, as the crack's are) and a diffuse reverberation.
struct RifleShot {
  Shot muzzle;
  double crack = 1.2, crackWidth = 0.0004, snap = 1.5, snapDecay = 0.01;
  double blastDelay = 0.002;
  std::vector<double> echoDelays, echoGains;
  double echoCutoff = 2800;
  double reverb = 0.25, roomSize = 1.4, roomFeedback = 0.82;
};

Buffer RenderRifleShot(const RifleShot& p, Rng& rng) {
  Buffer b = Silence(p.muzzle.length);
  const Buffer blast = RenderShot(p.muzzle, rng);
  AddAt(b, blast, static_cast<long>(Samples(p.blastDelay)), 1);
  AddCrack(b, Samples(0.0005), p.crack, p.crackWidth, p.snap, p.snapDecay, rng);
  Echoes(b, p.echoDelays, p.echoGains, p.echoCutoff);
  AddReverb(b, p.reverb, p.roomSize, p.roomFeedback, 0.35);
  return b;
}

// A burst of an automatic weapon: shots at a cyclic rate with a little
// jitter, the first a touch louder.
Buffer RenderBurst(Shot shot, int count, double interval, double length, Rng& rng, double clack = 0) {
  Buffer b = Silence(length);
  // The jitter below always starts from these values; applied to shot itself it would pile up from
  // round to round.
  const Shot base = shot;
  double t = 0;
  for (int k = 0; k < count; ++k) {
    shot.bodyCutoff = base.bodyCutoff * rng.Range(0.9, 1.1);
    shot.thumpFrom = base.thumpFrom * rng.Range(0.93, 1.07);
    shot.crack = base.crack * rng.Range(0.8, 1.1);
    const Buffer one = RenderShot(shot, rng);
    // The first shot gets 0.88 to 1.0 and later ones 0.748 to 0.85, so the first is louder
    // whatever the draws.
    const double gain = (k == 0 ? 1.0 : 0.85) * rng.Range(0.88, 1.0);
    // Each shot is rendered whole and overlaps the next. What runs past the burst's length is cut
    // off, so callers choose a length that holds the last shot.
    AddAt(b, one, static_cast<long>(Samples(t)), gain);
    // Without a clack no random numbers are drawn here, so switching it on changes every later
    // shot in the burst too.
    if (clack > 0) {
      // The bolt's clack just after each shot.
      Biquad bp;
      bp.BandPass(rng.Range(2600, 3400), 5);
      Buffer c = Silence(0.03);
      double e = 1;
      const double d = DecayPerSample(0.004);
      for (double& s : c) {
        s = bp.Process(rng.Bipolar()) * e;
        e *= d;
      }
      AddAt(b, c, static_cast<long>(Samples(t + interval * 0.45)), clack);
    }
    // The jitter is added to the running time, so the spacing varies by up to 3% and small errors
    // accumulate as in a real mechanism.
    t += interval * rng.Range(0.97, 1.03);
  }
  return b;
}

Buffer Finish(Buffer b, double peak, double fadeOut = 0.05) {
  // The fade comes first because it can lower the loudest sample; normalising afterwards makes the
  // peak exact.
  FadeEdges(b, 0.0008, fadeOut);
  Normalise(b, peak);
  return b;
}

Buffer Rifle() {
  Rng rng(101);
  RifleShot p;
  p.muzzle.length = 1.4;
  p.muzzle.crack = 0;
  p.muzzle.body = 0.6;
  p.muzzle.bodyCutoff = 4500;
  p.muzzle.bodyDecay = 0.016;
  p.muzzle.thump = 0.3;
  p.muzzle.thumpFrom = 170;
  p.muzzle.thumpTo = 70;
  p.muzzle.thumpDecay = 0.035;
  p.muzzle.tail = 0.12;
  p.muzzle.tailCutoff = 2600;
  p.muzzle.tailDecay = 0.45;
  p.echoDelays = {0.09, 0.2, 0.34, 0.55, 0.82};
  p.echoGains = {0.34, 0.25, 0.17, 0.1, 0.06};
  return Finish(RenderRifleShot(p, rng), 0.45, 0.25);
}

Buffer Sniper() {
  Rng rng(102);
  RifleShot p;
  p.muzzle.length = 2.0;
  p.muzzle.crack = 0;
  p.muzzle.body = 0.75;
  p.muzzle.bodyCutoff = 4000;
  p.muzzle.bodyDecay = 0.022;
  p.muzzle.thump = 0.45;
  p.muzzle.thumpFrom = 150;
  p.muzzle.thumpTo = 55;
  p.muzzle.thumpDecay = 0.055;
  p.muzzle.tail = 0.16;
  p.muzzle.tailCutoff = 2600;
  p.muzzle.tailDecay = 0.7;
  p.crack = 1.4;
  p.crackWidth = 0.0005;
  p.snap = 1.7;
  p.snapDecay = 0.013;
  p.echoDelays = {0.12, 0.27, 0.46, 0.72, 1.05, 1.4};
  p.echoGains = {0.4, 0.3, 0.21, 0.14, 0.08, 0.05};
  p.echoCutoff = 3200;
  p.reverb = 0.3;
  p.roomSize = 1.7;
  p.roomFeedback = 0.84;
  return Finish(RenderRifleShot(p, rng), 0.46, 0.35);
}

// An interval of 0.085 s is about 700 rounds a minute. The sixth shot starts near 0.43 s and lasts
// 0.5 s, which leaves about a tenth of a second of the 1.05 s for reverb alone.
Buffer Thompson() {
  Rng rng(103);
  Shot s;
  s.length = 0.5;
  s.crack = 0.6;
  s.crackCutoff = 1800;
  s.bodyCutoff = 1900;
  s.bodyDecay = 0.028;
  s.thump = 0.9;
  s.thumpFrom = 150;
  s.thumpTo = 80;
  s.thumpDecay = 0.035;
  s.tail = 0.12;
  s.tailDecay = 0.2;
  Buffer b = RenderBurst(s, 6, 0.085, 1.05, rng, 0.12);
  AddReverb(b, 0.15, 1.0, 0.75, 0.45);
  return Finish(b, 0.4, 0.15);
}

// Shots of 0.35 s every 0.05 s mean about seven sound at once. The decays are short so that single
// shots can still be told apart at that density.
Buffer MG42() {
  Rng rng(104);
  Shot s;
  s.length = 0.35;
  s.crack = 0.9;
  s.crackCutoff = 2600;
  s.crackDecay = 0.003;
  s.bodyCutoff = 3000;
  s.bodyDecay = 0.014;
  s.thump = 0.6;
  s.thumpFrom = 210;
  s.thumpTo = 95;
  s.thumpDecay = 0.018;
  s.tail = 0.08;
  s.tailDecay = 0.2;
  // About 1200 rounds a minute: the shots run together into a tear.
  Buffer b = RenderBurst(s, 17, 0.05, 1.35, rng);
  AddReverb(b, 0.2, 1.2, 0.8, 0.4);
  return Finish(b, 0.4, 0.2);
}

// The seventh shot starts near 0.72 s and ends near 1.17 s, within the 1.4 s buffer.
Buffer M1919() {
  Rng rng(105);
  Shot s;
  s.length = 0.45;
  s.crack = 0.8;
  s.crackCutoff = 2200;
  s.bodyCutoff = 2300;
  s.bodyDecay = 0.03;
  s.thump = 0.8;
  s.thumpFrom = 165;
  s.thumpTo = 70;
  s.thumpDecay = 0.04;
  s.tail = 0.1;
  s.tailDecay = 0.25;
  // About 500 rounds a minute: distinct, slower chatter.
  Buffer b = RenderBurst(s, 7, 0.12, 1.4, rng, 0.2);
  AddReverb(b, 0.18, 1.2, 0.78, 0.4);
  return Finish(b, 0.4, 0.2);
}

// Weight comes from a thump that falls from 115 to 45 Hz and lasts longer than in the other
// bursts, at about 570 rounds a minute.
Buffer HeavyMachineGun() {
  Rng rng(106);
  Shot s;
  s.length = 0.6;
  s.crack = 1.0;
  s.crackCutoff = 1800;
  s.crackDecay = 0.005;
  s.bodyCutoff = 1600;
  s.bodyDecay = 0.04;
  s.thump = 1.2;
  s.thumpFrom = 115;
  s.thumpTo = 45;
  s.thumpDecay = 0.07;
  s.tail = 0.15;
  s.tailDecay = 0.35;
  Buffer b = RenderBurst(s, 6, 0.105, 1.4, rng, 0.1);
  AddReverb(b, 0.2, 1.4, 0.8, 0.4);
  return Finish(b, 0.4, 0.2);
}

Buffer TankShoot() {
  Rng rng(107);
  Shot s;
  s.length = 2.8;
  s.crack = 1.2;
  s.crackCutoff = 1500;
  s.crackDecay = 0.006;
  s.body = 1.1;
  s.bodyCutoff = 1400;
  s.bodyDecay = 0.08;
  s.thump = 1.4;
  s.thumpFrom = 95;
  s.thumpTo = 32;
  s.thumpDecay = 0.22;
  s.tail = 0.3;
  s.tailCutoff = 600;
  s.tailDecay = 0.8;
  Buffer b = RenderShot(s, rng);
  // Saturating before the echoes squeezes the shot alone. Done afterwards, the loud parts would
  // press down the echoes beneath them.
  Saturate(b, 1.5);
  Echoes(b, {0.18, 0.42, 0.75, 1.1}, {0.4, 0.28, 0.18, 0.1}, 900);
  AddReverb(b, 0.28, 1.8, 0.84, 0.35);
  return Finish(b, 0.36, 0.4);
}

// An explosion: crack, blast, a rolling low rumble, the ground thump and
// falling debris.
struct Blast {
  // Units are as in Shot. The debrisRate is the average number of fragments per second at the
  // start; it thins out with debrisDecay.
  double length = 3;
  double crack = 0.6, crackDecay = 0.006;
  double body = 1.0, bodyCutoff = 1200, bodyDecay = 0.12;
  double rumble = 0.8, rumbleCutoff = 220, rumbleDecay = 0.7;
  double thump = 1.0, thumpFrom = 70, thumpTo = 28, thumpDecay = 0.3;
  double debris = 0.2, debrisDecay = 0.6, debrisRate = 60;
  double reverb = 0.25;
};

// Works like RenderShot with more layers, then saturates and reverberates. The level is left
// unset: the explosion clips pass the result to Finish, while WarAmbience mixes it at its own
// gain.
Buffer RenderBlast(const Blast& p, Rng& rng) {
  Buffer b = Silence(p.length);
  OnePole crackFilter(2500);
  Biquad bodyA, bodyB;
  bodyA.LowPass(p.bodyCutoff, 0.8);
  // The two body filters run in series with staggered cutoffs, which cuts treble more steeply than
  // one.
  bodyB.LowPass(p.bodyCutoff * 1.5, 0.7);
  OnePole rumbleA(p.rumbleCutoff), rumbleB(p.rumbleCutoff), roll(3);
  Biquad debrisFilter;
  debrisFilter.BandPass(2200, 1.2);
  const double dC = DecayPerSample(p.crackDecay), dB = DecayPerSample(p.bodyDecay);
  const double dR = DecayPerSample(p.rumbleDecay), dT = DecayPerSample(p.thumpDecay);
  const double dG = DecayPerSample(p.thumpDecay * 0.5), dD = DecayPerSample(p.debrisDecay);
  const double dRise = DecayPerSample(0.025), dBodyRise = DecayPerSample(0.002);
  double eC = 1, eB = 1, eR = 1, eT = 1, eG = 1, eD = 1, eRise = 1, eBodyRise = 1, phase = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    const double n = rng.Bipolar();
    const double f = p.thumpTo + (p.thumpFrom - p.thumpTo) * eG;
    phase += 2 * kPi * f / kRate;
    // Noise below about 3 Hz drifts slowly, and its size makes the rumble swell unevenly. The
    // factor stays between 0.55 and 1.75.
    const double rolling = 0.55 + std::min(1.2, std::fabs(roll.Low(rng.Bipolar())) * 40);
    double debris = 0;
    // The chance per sample is the rate divided by kRate: 60 a second gives about 0.0027,
    // shrinking with eD. Nothing falls in the first 0.08 s. The first draw happens for every
    // sample, the second only on a hit. Each hit is a single-sample impulse that makes
    // debrisFilter ring.
    if (rng.Uniform() < p.debrisRate * eD / kRate && i > Samples(0.08)) debris = rng.Bipolar() * eD;
    b[i] = crackFilter.High(n) * eC * p.crack + bodyB.Process(bodyA.Process(n)) * eB * (1 - eBodyRise) * p.body * 2 +
           rumbleB.Low(rumbleA.Low(rng.Bipolar())) * eR * (1 - eRise) * rolling * p.rumble * 12 +
           Sin(phase) * eT * p.thump + debrisFilter.Process(debris) * p.debris * 6;
    eC *= dC;
    eB *= dB;
    eR *= dR;
    eT *= dT;
    eG *= dG;
    eD *= dD;
    eRise *= dRise;
    eBodyRise *= dBodyRise;
  }
  // Before the reverb, so that the tail isn't squeezed along with the blast.
  Saturate(b, 1.2);
  AddReverb(b, p.reverb, 1.8, 0.82, 0.4);
  return b;
}

// A small charge going off close by (a grenade, an anti-tank round, a
// light vehicle's fuel): the blast front's crack, a short bright roar,
// a punch in the chest, gravel and splinters pattering down, and a short
// rumble off the land.
struct NearBlast {
  double length = 2.4;
  double crack = 1.0, crackWidth = 0.0012, snap = 1.2, snapDecay = 0.012;
  double roar = 1.0, roarCutoff = 3500, roarDecay = 0.05;
  double punch = 0.9, punchFrom = 110, punchTo = 45, punchDecay = 0.1;
  double gravel = 0.22, gravelRate = 320, gravelFrom = 0.08, gravelDecay = 0.35;
  double rumble = 0.4, rumbleCutoff = 350, rumbleDecay = 0.45;
  double reverb = 0.22;
};

Buffer RenderNearBlast(const NearBlast& p, Rng& rng) {
  Buffer b = Silence(p.length);
  Biquad roarA, roarB, gravelFilter;
  roarA.LowPass(p.roarCutoff, 0.8);
  roarB.LowPass(p.roarCutoff * 1.6, 0.7);
  gravelFilter.BandPass(3200, 1.4);
  OnePole rumbleA(p.rumbleCutoff), rumbleB(p.rumbleCutoff);
  const double dR = DecayPerSample(p.roarDecay), dP = DecayPerSample(p.punchDecay);
  const double dF = DecayPerSample(p.punchDecay * 0.4), dG = DecayPerSample(p.gravelDecay);
  const double dU = DecayPerSample(p.rumbleDecay), dRise = DecayPerSample(0.03);
  double eR = 1, eP = 1, eF = 1, eG = 1, eU = 1, eRise = 1, phase = 0;
  const size_t gravelStart = Samples(p.gravelFrom);
  for (size_t i = 0; i < b.size(); ++i) {
    const double n = rng.Bipolar();
    const double f = p.punchTo + (p.punchFrom - p.punchTo) * eF;
    phase += 2 * kPi * f / kRate;
    double grain = 0;
    if (i >= gravelStart) {
      if (rng.Uniform() < p.gravelRate * eG / kRate) grain = rng.Bipolar();
      eG *= dG;
    }
    const double rumbleNoise = rng.Bipolar();
    b[i] = roarB.Process(roarA.Process(n)) * eR * p.roar * 2 + Sin(phase) * eP * p.punch +
           gravelFilter.Process(grain) * p.gravel * 6 +
           rumbleB.Low(rumbleA.Low(rumbleNoise)) * eU * (1 - eRise) * p.rumble * 10;
    eR *= dR;
    eP *= dP;
    eF *= dF;
    eU *= dU;
    eRise *= dRise;
  }
  Saturate(b, 1.4);
  AddCrack(b, Samples(0.0005), p.crack, p.crackWidth, p.snap, p.snapDecay, rng);
  Echoes(b, {0.14, 0.33}, {0.25, 0.12}, 1500);
  AddReverb(b, p.reverb, 1.5, 0.8, 0.4);
  return b;
}

// A heavy shell landing: a dull crack (the front has come through earth),
// a deep pressure wave that sweeps down to the edge of hearing, the earth
// thrown up, a long roll off the land in several returns, and clods and
// dirt raining down for seconds after.
struct LargeBlast {
  double length = 4.0;
  double crack = 0.5, crackWidth = 0.0025, crackCutoff = 2500;
  double pressure = 1.4, pressureFrom = 65, pressureTo = 19, pressureDecay = 0.45;
  double earth = 1.0, earthCutoff = 650, earthDecay = 0.3;
  double roll = 1.0, rollCutoff = 170, rollDecay = 0.8;
  double clods = 0.35, clodRate = 30, clodFrom = 0.45, clodDecay = 0.9;
  std::vector<double> returns = {0.32, 0.78, 1.35};
  std::vector<double> returnGains = {0.45, 0.3, 0.18};
  double reverb = 0.32;
};

Buffer RenderLargeBlast(const LargeBlast& p, Rng& rng) {
  Buffer b = Silence(p.length);
  Biquad earthA, earthB, clodFilter;
  earthA.LowPass(p.earthCutoff, 0.8);
  earthB.LowPass(p.earthCutoff * 1.4, 0.7);
  clodFilter.LowPass(900, 0.9);
  OnePole rollA(p.rollCutoff), rollB(p.rollCutoff), wander(2.5);
  const double dP = DecayPerSample(p.pressureDecay), dF = DecayPerSample(p.pressureDecay * 0.45);
  const double dE = DecayPerSample(p.earthDecay), dL = DecayPerSample(p.rollDecay);
  const double dC = DecayPerSample(p.clodDecay), dRise = DecayPerSample(0.06), dAttack = DecayPerSample(0.004);
  double eP = 1, eF = 1, eE = 1, eL = 1, eC = 1, eRise = 1, eAttack = 1, phase = 0;
  const size_t clodStart = Samples(p.clodFrom);
  for (size_t i = 0; i < b.size(); ++i) {
    const double n = rng.Bipolar();
    const double f = p.pressureTo + (p.pressureFrom - p.pressureTo) * eF;
    phase += 2 * kPi * f / kRate;
    const double rolling = 0.5 + std::min(1.3, std::fabs(wander.Low(rng.Bipolar())) * 45);
    double clod = 0;
    if (i >= clodStart) {
      if (rng.Uniform() < p.clodRate * eC / kRate) clod = rng.Bipolar() * (0.4 + rng.Uniform());
      eC *= dC;
    }
    const double rollNoise = rng.Bipolar();
    b[i] = Sin(phase) * eP * (1 - eAttack) * p.pressure + earthB.Process(earthA.Process(n)) * eE * p.earth * 3 +
           rollB.Low(rollA.Low(rollNoise)) * eL * (1 - eRise) * rolling * p.roll * 14 +
           clodFilter.Process(clod) * p.clods * 4;
    eP *= dP;
    eF *= dF;
    eE *= dE;
    eL *= dL;
    eRise *= dRise;
    eAttack *= dAttack;
  }
  Buffer crack = Silence(0.05);
  AddCrack(crack, 0, p.crack, p.crackWidth, p.crack * 0.6, 0.02, rng);
  LowPass(crack, p.crackCutoff);
  AddAt(b, crack, 0, 1);
  Saturate(b, 1.3);
  Echoes(b, p.returns, p.returnGains, 300);
  AddReverb(b, p.reverb, 1.9, 0.84, 0.45);
  return b;
}

// A blast far off: the land has taken the crack and the highs; what
// arrives is a low boom and its long roll, more room than source.
Buffer RenderFarBlast(double size, Rng& rng) {
  LargeBlast p;
  p.length = 4;
  p.crack = 0;
  p.pressure = 0.9 * size;
  p.pressureFrom = rng.Range(48, 62);
  p.earth = 0.6;
  p.earthCutoff = rng.Range(280, 420);
  p.earthDecay = 0.35;
  p.roll = 1.1;
  p.rollDecay = rng.Range(0.8, 1.3);
  p.clods = 0;
  p.returns = {rng.Range(0.4, 0.6), rng.Range(1.0, 1.4), rng.Range(1.8, 2.3)};
  p.returnGains = {0.55, 0.4, 0.25};
  p.reverb = 0.5;
  Buffer b = RenderLargeBlast(p, rng);
  LowPass(b, 500);
  return b;
}

Buffer FireExplosion2() {
  Rng rng(201);
  NearBlast p;
  return Finish(RenderNearBlast(p, rng), 0.42, 0.4);
}

// A bigger charge close by: more roar and rumble, a longer rain of grit.
Buffer ExplosionSmall() {
  Rng rng(202);
  NearBlast p;
  p.length = 3.8;
  p.crackWidth = 0.0016;
  p.roarCutoff = 2600;
  p.roarDecay = 0.08;
  p.punch = 1.1;
  p.punchFrom = 90;
  p.punchTo = 35;
  p.punchDecay = 0.16;
  p.gravel = 0.3;
  p.gravelDecay = 0.6;
  p.gravelRate = 90;
  p.rumble = 0.6;
  p.rumbleCutoff = 260;
  p.rumbleDecay = 0.6;
  p.reverb = 0.28;
  return Finish(RenderNearBlast(p, rng), 0.44, 0.7);
}

// A mortar bomb: the crump of a charge in the ground, mid and heavy.
Buffer ExplosionMedium() {
  Rng rng(203);
  Blast p;
  p.length = 3.8;
  p.crack = 0.7;
  p.bodyCutoff = 1200;
  p.bodyDecay = 0.13;
  p.rumble = 0.9;
  p.rumbleCutoff = 210;
  p.rumbleDecay = 0.5;
  p.thump = 1.1;
  p.thumpFrom = 70;
  p.thumpTo = 27;
  p.thumpDecay = 0.3;
  p.debris = 0.2;
  p.debrisDecay = 0.6;
  return Finish(RenderBlast(p, rng), 0.45, 0.7);
}

Buffer ExplosionBig() {
  Rng rng(204);
  LargeBlast p;
  return Finish(RenderLargeBlast(p, rng), 0.46, 0.8);
}

// Layers a swept whoosh, a low roar, an ignition thump and random crackles. The thump has its own
// envelope and skips env, so it sounds while the motor is still ramping up.
Buffer RocketClip() {
  Rng rng(301);
  const double length = 1.9;
  Buffer b = Silence(length);
  Biquad whoosh;
  OnePole roar(420);
  Biquad crackleFilter;
  crackleFilter.BandPass(3000, 1.5);
  double phase = 0, eT = 1, eG = 1;
  const double dT = DecayPerSample(0.05), dG = DecayPerSample(0.03);
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = Seconds(i);
    // Retuning every 16 samples, about 0.7 ms, saves a sine and a cosine on the others. The step
    // at i = 0 also gives the filter its first coefficients.
    if (i % 16 == 0) {
      // The centre sweeps up as the motor lights and down as it leaves.
      const double centre = t < 0.22 ? 500 + 2600 * t / 0.22 : 3100 * Exp(-(t - 0.22) / 0.7) + 450;
      whoosh.BandPass(centre, 0.9);
    }
    // Rises over 0.05 s, holds until 0.45 s, then decays; at 0.85 s it is down to 0.37.
    const double env = std::min(1.0, t / 0.05) * (t < 0.45 ? 1.0 : Exp(-(t - 0.45) / 0.4));
    const double f = 60 + 80 * eG;
    phase += 2 * kPi * f / kRate;
    double crackle = 0;
    // About 140 impulses a second. Once t reaches 0.9 the test stops before its draw, so the
    // random sequence shifts there.
    if (t < 0.9 && rng.Uniform() < 140.0 / kRate) crackle = rng.Bipolar();
    // The two draws have their own statements because C++ leaves the evaluation order of operands
    // in a sum open; inside the expression below, compilers could swap them and change the bytes.
    const double airNoise = rng.Bipolar();
    const double roarNoise = rng.Bipolar();
    b[i] = whoosh.Process(airNoise) * env * 2.2 + roar.Low(roarNoise) * env * 3 + Sin(phase) * eT * 0.8 +
           crackleFilter.Process(crackle) * env * 1.5;
    eT *= dT;
    eG *= dG;
  }
  AddReverb(b, 0.2, 1.4, 0.8, 0.4);
  return Finish(b, 0.34, 0.3);
}

Buffer MortarFire() {
  Rng rng(302);
  Buffer b = Silence(1.5);
  Biquad hollow;
  hollow.BandPass(300, 6);
  OnePole body(700);
  double phase = 0, eT = 1, eG = 1, eB = 1, eH = 1;
  const double dT = DecayPerSample(0.12), dG = DecayPerSample(0.05), dB = DecayPerSample(0.05);
  const double dH = DecayPerSample(0.03);
  for (size_t i = 0; i < b.size(); ++i) {
    const double f = 55 + 60 * eG;
    phase += 2 * kPi * f / kRate;
    const double n = rng.Bipolar();
    // The eH envelope shapes what goes into the hollow filter, not what comes out, so the filter
    // rings on at 300 Hz after its burst of noise has gone, like a tube. The sine beneath it falls
    // from 115 towards 55 Hz.
    b[i] = Sin(phase) * eT * 1.2 + body.Low(n) * eB * 3 + hollow.Process(n * eH) * 8;
    eT *= dT;
    eG *= dG;
    eB *= dB;
    eH *= dH;
  }
  Echoes(b, {0.15, 0.38}, {0.3, 0.15}, 700);
  AddReverb(b, 0.22, 1.4, 0.8, 0.45);
  return Finish(b, 0.4, 0.25);
}

Buffer MortarFall() {
  Rng rng(303);
  const double length = 2.0;
  Buffer b = Silence(length);
  Biquad breath;
  double phase = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = Seconds(i);
    // The whistle falls from 1480 Hz to about 894 Hz at the end of the clip.
    const double f = 780 + 700 * Exp(-t / 1.1);
    phase += 2 * kPi * f / kRate;
    // The narrow noise band follows the whistle's pitch, updated every 32 samples.
    if (i % 32 == 0) breath.BandPass(f, 10);
    const double u = t / length;
    // Loudness grows with the square of time: 0.12 at the start, 0.34 halfway, nearly 1 at the
    // end.
    const double env = 0.12 + 0.88 * u * u;
    b[i] = env * (Sin(phase) + 0.12 * Sin(2 * phase) + breath.Process(rng.Bipolar()) * 1.5);
  }
  // Fades by hand instead of calling Finish, whose fade-in of 0.8 ms is fixed; this clip wants
  // 0.15 s.
  FadeEdges(b, 0.15, 0.05);
  Normalise(b, 0.35);
  return b;
}

// Renders len samples of a source that is periodic in len: three periods
// through whatever filters follow, keeping the last, so the loop point is as
// smooth as any other point.
template <typename Source>
Buffer RenderPeriodic(size_t len, Source&& source) {
  Buffer out(len);
  // The source is called in order for three laps and may keep filter state, but its input must
  // depend on the index alone, so it must not draw random numbers. The first two laps let the
  // filters settle. With len = 4, calls 8 to 11 fill out[0] to out[3].
  for (size_t i = 0; i < 3 * len; ++i) {
    const double s = source(i % len);
    if (i >= 2 * len) out[i - 2 * len] = s;
  }
  return out;
}

struct Engine {
  double seconds = 3;
  double f0 = 36;        // firing frequency; f0 * seconds must be whole
  int wobbleCycles = 2;  // speed wander, whole cycles per loop
  double wobble = 0.03;
  int harmonics = 14;
  double tilt = 1.0;
  double drive = 2.0;
  double noise = 0.5, noiseCutoff = 500;
  double clanks = 0;  // track links per second; clanks * seconds whole
  double clank = 0;
  // The whine multiplies the firing phase, so whineRatio * f0 * seconds must be whole as well: the
  // truck has 8.5 * 52 * 3 = 1326.
  double whine = 0, whineRatio = 0;
  double cutoff = 2500;
  uint64_t seed = 1;
};

// Draws everything random into tables first, then runs them through RenderPeriodic. Drawing inside
// the loop would give each lap different noise and break the seam.
Buffer RenderEngine(const Engine& p) {
  Rng rng(p.seed);
  const size_t len = Samples(p.seconds);
  Buffer noise(len), clatter(len, 0.0), phases(16);
  for (double& s : noise) s = rng.Bipolar();
  // Scattered starting phases keep the harmonics from peaking together.
  for (double& ph : phases) ph = rng.Range(0, 2 * kPi);
  // The tank's 9 links a second over 3 s make 27. With none, the loop is skipped, and with it the
  // division by links.
  const int links = static_cast<int>(std::floor(p.clanks * p.seconds + 0.5));
  for (int k = 0; k < links; ++k) {
    Biquad bp;
    bp.BandPass(rng.Range(1600, 3200), 4);
    Buffer c = Silence(0.05);
    double e = 1;
    const double d = DecayPerSample(0.012);
    for (double& s : c) {
      s = bp.Process(rng.Bipolar()) * e;
      e *= d;
    }
    // Even spacing with up to 15% jitter. A negative time for the first link becomes 0 in Samples,
    // and AddWrapped carries a clack over the loop's end back to its start.
    const double at = (k + rng.Range(-0.15, 0.15)) * p.seconds / links;
    AddWrapped(clatter, c, static_cast<long>(Samples(at)), rng.Range(0.5, 1.0));
  }
  OnePole rumbleA(p.noiseCutoff), rumbleB(p.noiseCutoff), dc(25);
  Biquad lp;
  lp.LowPass(p.cutoff, 0.7);
  const double w = 2 * kPi / static_cast<double>(len);
  return RenderPeriodic(len, [&](size_t j) {
    // The second term is the integral of a sine wobble, so the rate is f0 * (1 + wobble * sin),
    // about 33 to 35 Hz for the tank. At the loop's end the cosine is back at 1, the term vanishes
    // and the phase is exactly f0 * seconds turns.
    const double x = static_cast<double>(j);
    // Phase of a firing rate that wanders by +-wobble: closed form, so it is
    // whole turns again after each loop.
    const double phase = 2 * kPi * p.f0 * x / kRate +
                         p.f0 * p.wobble * static_cast<double>(len) / (kRate * p.wobbleCycles) *
                             (1 - Cos(w * p.wobbleCycles * x));
    double tone = 0;
    // A larger tilt weakens high harmonics faster and gives a duller tone.
    for (int h = 1; h <= p.harmonics; ++h) tone += Sin(h * phase + phases[h % 16]) / Pow(h, p.tilt);
    const double pulse = 0.5 + 0.5 * Sin(phase);
    // Tanh adds the roughness. The noise is scaled by 0.4 to 1.4 in step with the firing, so it
    // throbs with the engine.
    double s = Tanh(p.drive * tone * 0.35) + rumbleB.Low(rumbleA.Low(noise[j])) * (0.4 + pulse) * p.noise * 8;
    if (p.whine > 0) s += p.whine * Sin(p.whineRatio * phase);
    // The clatter joins after the low-pass and so keeps its treble.
    s = lp.Process(s) + clatter[j] * p.clank;
    return dc.High(s);
  });
}

Buffer TankMove() {
  Engine p;
  p.seconds = 3;
  p.f0 = 34;
  p.harmonics = 12;
  p.tilt = 0.9;
  p.drive = 2.4;
  p.noise = 0.7;
  p.noiseCutoff = 350;
  p.clanks = 9;
  p.clank = 0.5;
  p.cutoff = 1800;
  p.seed = 401;
  Buffer b = RenderEngine(p);
  // Normalises without a fade, which would leave a dip at each repeat.
  Normalise(b, 0.9);
  return b;
}

// At 52 Hz over 3 s the engine fires 156 times, a whole number as the loop needs. The steeper tilt
// and lower drive sound smoother than the tank, and a faint whine replaces the clanks.
Buffer TruckMove() {
  Engine p;
  p.seconds = 3;
  p.f0 = 52;
  p.harmonics = 10;
  p.tilt = 1.3;
  p.drive = 1.6;
  p.noise = 0.4;
  p.noiseCutoff = 700;
  p.whine = 0.05;
  p.whineRatio = 8.5;
  p.cutoff = 2600;
  p.seed = 402;
  Buffer b = RenderEngine(p);
  Normalise(b, 0.9);
  return b;
}

// Far-off fighting around a steady low wind: artillery, machine-gun bursts
// and rifle shots, muffled by distance, placed around a loop.
Buffer WarAmbience() {
  Rng rng(501);
  const double seconds = 24;
  const size_t len = Samples(seconds);
  Buffer events(len, 0.0);
  // Room for the reverberation to die away, then a fade, so that no event
  // ends with a cut.
  auto far = [](Buffer b, double cutoff) {
    b.resize(b.size() + Samples(1.5), 0.0);
    LowPass(b, cutoff);
    AddReverb(b, 0.6, 2.0, 0.86, 0.5);
    FadeEdges(b, 0.002, 1.2);
    return b;
  };
  for (int k = 0; k < 13; ++k) {
    const double size = rng.Range(0.6, 1.2);
    const Buffer blast = RenderFarBlast(size, rng);
    const double cutoff = rng.Range(350, 650);
    const double at = rng.Range(0, seconds);
    const double gain = rng.Range(0.25, 0.6);
    AddWrapped(events, far(blast, cutoff), static_cast<long>(Samples(at)), gain);
  }
  for (int k = 0; k < 9; ++k) {
    Shot s;
    s.length = 0.4;
    s.tail = 0.05;
    const bool fast = k % 2 == 0;
    s.bodyDecay = fast ? 0.014 : 0.03;
    const Buffer burst = RenderBurst(s, fast ? 14 : 7, fast ? 0.05 : 0.12, 1.6, rng);
    const double cutoff = rng.Range(1200, 2000);
    const double at = rng.Range(0, seconds);
    const double gain = rng.Range(0.06, 0.14);
    AddWrapped(events, far(burst, cutoff), static_cast<long>(Samples(at)), gain);
  }
  for (int k = 0; k < 30; ++k) {
    Shot s;
    s.length = 0.5;
    s.tail = 0.05;
    const Buffer shot = RenderShot(s, rng);
    const double cutoff = rng.Range(1500, 2600);
    const double at = rng.Range(0, seconds);
    const double gain = rng.Range(0.05, 0.14);
    AddWrapped(events, far(shot, cutoff), static_cast<long>(Samples(at)), gain);
  }
  Buffer wind(len);
  for (double& s : wind) s = rng.Bipolar();
  OnePole a(160), b(160), dc(20);
  const double w = 2 * kPi / static_cast<double>(len);
  Buffer out = RenderPeriodic(len, [&](size_t j) {
    const double gust = 0.7 + 0.3 * Sin(w * 3 * static_cast<double>(j));
    return dc.High(b.Low(a.Low(wind[j])) * gust * 2.2 + events[j]);
  });
  Normalise(out, 0.36);
  return out;
}

// The menu music: a march in D minor at 120 beats a minute, 32 bars and
// 64 seconds before it comes round again. Notes are MIDI numbers, times in
// beats.
struct Note {
  // The start is counted in beats from the top of the loop, the duration is in beats too.
  double beat;
  double beats;
  int pitch;
};

// Pitch 69 is 440 Hz and 12 steps make an octave, so 62 gives about 293.7 Hz.
double Hz(int midi) { return 440.0 * Pow(2.0, (midi - 69) / 12.0); }

void Brass(Buffer& out, const Note& n, double beat, double gain) {
  const double f = Hz(n.pitch);
  // Holding 92% of the written length separates repeated notes. The extra 0.2 s below holds the
  // release, which has fallen to about 2% by then.
  const double hold = n.beats * beat * 0.92;
  Buffer b = Silence(hold + 0.2);
  Biquad lp;
  double phase = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = Seconds(i);
    // Reaches 1 in 40 ms, then settles towards 0.75.
    double env = t < 0.04 ? t / 0.04 : 0.75 + 0.25 * Exp(-(t - 0.04) / 0.1);
    if (t > hold) env *= Exp(-(t - hold) / 0.05);
    // The cutoff follows loudness, from 700 Hz at silence to 3300 Hz at the peak, which gives the
    // brassy attack.
    if (i % 32 == 0) lp.LowPass(700 + 2600 * env, 0.8);
    // Vibrato starts after 0.15 s, so short notes stay nearly plain. It bends the pitch by 0.4% at
    // 5.5 Hz.
    const double vibrato = t > 0.15 ? 0.004 * Sin(2 * kPi * 5.5 * t) : 0;
    phase += 2 * kPi * f * (1 + vibrato) / kRate;
    double s = 0;
    for (int h = 1; h <= 10; ++h) s += Sin(h * phase) / Pow(h, 1.1);
    b[i] = lp.Process(s) * env;
  }
  AddWrapped(out, b, static_cast<long>(Samples(n.beat * beat)), gain);
}

void Bass(Buffer& out, const Note& n, double beat, double gain) {
  const double f = Hz(n.pitch);
  const double hold = n.beats * beat * 0.9;
  Buffer b = Silence(hold + 0.12);
  double phase = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = Seconds(i);
    // A plucked shape: 10 ms up, then decay from the start of the note, with a quicker release
    // once hold has passed.
    double env = std::min(1.0, t / 0.01) * Exp(-t / 0.45);
    if (t > hold) env *= Exp(-(t - hold) / 0.03);
    phase += 2 * kPi * f / kRate;
    double s = 0;
    for (int h = 1; h <= 5; ++h) s += Sin(h * phase) / (h * h);
    b[i] = s * env;
  }
  AddWrapped(out, b, static_cast<long>(Samples(n.beat * beat)), gain);
}

// The snare is band-passed noise over a short 190 Hz tone; the other drum is a sine falling from
// 95 to 45 Hz. Only the snare draws random numbers.
void Drum(Buffer& out, double at, bool snare, double gain, Rng& rng) {
  Buffer b = Silence(snare ? 0.25 : 0.35);
  Biquad bp;
  bp.BandPass(1900, 0.8);
  double phase = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = Seconds(i);
    if (snare) {
      phase += 2 * kPi * 190 / kRate;
      b[i] = bp.Process(rng.Bipolar()) * Exp(-t / 0.07) * 2.5 + Sin(phase) * Exp(-t / 0.04) * 0.5;
    } else {
      phase += 2 * kPi * (45 + 50 * Exp(-t / 0.03)) / kRate;
      b[i] = Sin(phase) * Exp(-t / 0.14) * std::min(1.0, t / 0.002);
    }
  }
  AddWrapped(out, b, static_cast<long>(Samples(at)), gain);
}

// A reed (clarinet-like: odd harmonics, a breathy onset, a slow vibrato).
void Reed(Buffer& out, const Note& n, double beat, double gain, Rng& rng) {
  const double f = Hz(n.pitch);
  const double hold = n.beats * beat * 0.95;
  Buffer b = Silence(hold + 0.15);
  OnePole breath(2500);
  double phase = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = Seconds(i);
    double env = t < 0.05 ? t / 0.05 : 0.85 + 0.15 * Exp(-(t - 0.05) / 0.2);
    if (t > hold) env *= Exp(-(t - hold) / 0.04);
    const double vibrato = t > 0.2 ? 0.003 * Sin(2 * kPi * 4.8 * t) : 0;
    phase += 2 * kPi * f * (1 + vibrato) / kRate;
    double s = 0;
    for (int h = 1; h <= 9; h += 2) s += Sin(h * phase) / (h * h * 0.6 + 0.4);
    const double air = breath.Low(rng.Bipolar()) * (t < 0.08 ? 0.5 : 0.08);
    b[i] = (s + air) * env;
  }
  AddWrapped(out, b, static_cast<long>(Samples(n.beat * beat)), gain);
}

// A string section holding a chord: bowed (slow swell), a little detuned
// per note so the chord shimmers, dark.
void Strings(Buffer& out, double atBeat, double beats, const int (&chord)[3], double beat, double gain) {
  const double hold = beats * beat;
  Buffer b = Silence(hold + 0.4);
  Biquad lp;
  lp.LowPass(1800, 0.7);
  double phases[3] = {0, 0, 0};
  const double detune[3] = {1.0, 1.0021, 0.9983};
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = Seconds(i);
    double env = t < 0.25 ? t / 0.25 : 1.0;
    if (t > hold) env *= Exp(-(t - hold) / 0.12);
    double s = 0;
    for (int k = 0; k < 3; ++k) {
      phases[k] += 2 * kPi * Hz(chord[k]) * detune[k] * (1 + 0.002 * Sin(2 * kPi * (5.1 + k * 0.4) * t)) / kRate;
      for (int h = 1; h <= 7; ++h) s += Sin(h * phases[k]) / h;
    }
    b[i] = lp.Process(s) * env;
  }
  AddWrapped(out, b, static_cast<long>(Samples(atBeat * beat)), gain);
}

// A kettle drum: a pitched thump with a skin's inharmonic ring.
void Timpani(Buffer& out, double at, int pitch, double gain) {
  Buffer b = Silence(1.2);
  const double f = Hz(pitch);
  double p1 = 0, p2 = 0, p3 = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = Seconds(i);
    p1 += 2 * kPi * f * (1 + 0.06 * Exp(-t / 0.02)) / kRate;
    p2 += 2 * kPi * f * 1.5 / kRate;
    p3 += 2 * kPi * f * 1.98 / kRate;
    b[i] = (Sin(p1) + 0.45 * Sin(p2) * Exp(-t / 0.25) + 0.25 * Sin(p3) * Exp(-t / 0.15)) * Exp(-t / 0.45) *
           std::min(1.0, t / 0.003);
  }
  AddWrapped(out, b, static_cast<long>(Samples(at)), gain);
}

// A crash cymbal: bright noise with a long shimmer.
void Cymbal(Buffer& out, double at, double gain, Rng& rng) {
  Buffer b = Silence(2.0);
  Biquad hp;
  hp.HighPass(4500, 0.7);
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = Seconds(i);
    b[i] = hp.Process(rng.Bipolar()) * (0.35 * Exp(-t / 0.08) + 0.65 * Exp(-t / 0.7)) * std::min(1.0, t / 0.002);
  }
  AddWrapped(out, b, static_cast<long>(Samples(at)), gain);
}

struct Bar {
  int chord[3];  // the strings' voicing
  int root, fifth;  // the bass
};

Buffer MenuMusic() {
  Rng rng(601);
  const double beat = 0.5;
  const int bars = 32;
  Buffer out(Samples(bars * 4 * beat), 0.0);

  const Bar Dm{{57, 62, 65}, 38, 45}, C{{55, 60, 64}, 36, 43}, C7{{55, 58, 64}, 36, 43}, F{{57, 60, 65}, 41, 48},
      Bb{{58, 62, 65}, 34, 41}, A7{{55, 61, 64}, 33, 40}, Gm{{55, 58, 62}, 31, 38}, FA{{57, 60, 65}, 41, 33};
  // Intro (bars 0-3), A (4-11), B in the relative major (12-19), A again
  // with the strings and a high reed doubling (20-27), and a coda that
  // turns on the dominant back to the start (28-31).
  const Bar harmony[bars] = {Dm, Dm, Gm, A7,                  //
                             Dm, C, C7, F, Bb, FA, A7, Dm,    //
                             F, Bb, Bb, C7, F, Gm, A7, A7,    //
                             Dm, C, C7, F, Bb, FA, A7, Dm,    //
                             Bb, Gm, A7, A7};
  const Note fanfare[] = {
      {0, 0.75, 57}, {0.75, 0.25, 57}, {1, 2, 62},   {3, 1, 62},    {4, 0.75, 57}, {4.75, 0.25, 57},
      {5, 2, 65},    {7, 1, 64},       {8, 0.75, 62}, {8.75, 0.25, 62}, {9, 3, 69},  {12, 1, 67},
      {13, 1, 65},   {14, 1, 64},      {15, 1, 61},
  };
  const Note themeA[] = {
      {0, 1, 62},   {1, 0.5, 62}, {1.5, 0.5, 64}, {2, 1, 65},   {3, 1, 69},   {4, 1.5, 67}, {5.5, 0.5, 65},
      {6, 2, 64},   {8, 1, 64},   {9, 0.5, 64},   {9.5, 0.5, 65}, {10, 1, 67}, {11, 1, 70},  {12, 3, 69},
      {16, 1, 74},  {17, 0.5, 72}, {17.5, 0.5, 70}, {18, 1, 69}, {19, 1, 67},  {20, 1, 65},  {21, 0.5, 67},
      {21.5, 0.5, 69}, {22, 2, 64}, {24, 1, 65},  {25, 0.5, 64}, {25.5, 0.5, 62}, {26, 1, 61}, {27, 1, 64},
      {28, 3, 62},
  };
  const Note themeB[] = {
      {0, 1.5, 72},  {1.5, 0.5, 70}, {2, 1, 69},   {3, 1, 67},   {4, 2, 65},   {6, 1, 69},   {7, 1, 72},
      {8, 1.5, 74},  {9.5, 0.5, 72}, {10, 1, 70},  {11, 1, 69},  {12, 3, 67},  {15, 1, 60},  {16, 1.5, 65},
      {17.5, 0.5, 67}, {18, 1, 69},  {19, 1, 70},  {20, 1, 72},  {21, 1, 74},  {22, 1, 72},  {23, 1, 70},
      {24, 1, 69},   {25, 1, 67},  {26, 1, 65},  {27, 1, 64},  {28, 2, 64},  {30, 1, 61},  {31, 1, 64},
  };
  const Note coda[] = {
      {0, 2, 74}, {2, 1, 72}, {3, 1, 70}, {4, 2, 70}, {6, 1, 69}, {7, 1, 67},
      {8, 3, 69}, {11, 0.5, 67}, {11.5, 0.5, 65}, {12, 2, 64}, {14, 2, 61},
  };
  auto shifted = [](Note n, double by, int transpose = 0) {
    n.beat += by;
    n.pitch += transpose;
    return n;
  };
  for (const Note& n : fanfare) Brass(out, n, beat, 0.3);
  for (const Note& n : themeA) Brass(out, shifted(n, 16), beat, 0.32);
  for (const Note& n : themeB) Reed(out, shifted(n, 48), beat, 0.26, rng);
  // Under the reed, the horns answer each phrase an octave down.
  for (const Note& n : themeB) {
    if (n.beats >= 2) Brass(out, shifted(n, 48, -12), beat, 0.14);
  }
  for (const Note& n : themeA) Brass(out, shifted(n, 80), beat, 0.32);
  for (const Note& n : themeA) Reed(out, shifted(n, 80, 12), beat, 0.1, rng);
  for (const Note& n : coda) Brass(out, shifted(n, 112), beat, 0.32);

  for (int bar = 0; bar < bars; ++bar) {
    const Bar& h = harmony[bar];
    const double at = bar * 4.0;
    // The bass: root and fifth on every beat (F over A walks down to A).
    for (int q = 0; q < 4; ++q) {
      const int pitch = q % 2 == 0 ? h.root : h.fifth;
      Bass(out, {at + q, 1, pitch}, beat, bar < 4 ? 0.25 : 0.35);
    }
    // Strings under the intro and from the middle section on, so that the
    // first theme comes in bare and its return sounds fuller.
    if (bar < 4 || bar >= 12) Strings(out, at, 4, h.chord, beat, bar < 4 ? 0.05 : 0.07);
  }

  // Drums. The intro rolls in on the snare over kettle drums; the themes
  // march; the middle section is lighter; fills lead into each section.
  for (int k = 0; k < 48; ++k) {
    const double t = k * beat / 4;
    Drum(out, t, true, 0.04 + 0.14 * k / 48.0, rng);
  }
  Timpani(out, 0, 38, 0.5);
  Timpani(out, 2 * 4 * beat, 31, 0.45);
  Timpani(out, 3 * 4 * beat, 33, 0.5);
  for (int bar = 3; bar < bars; ++bar) {
    const double at = bar * 4 * beat;
    const bool middle = bar >= 12 && bar < 20;
    Drum(out, at, false, middle ? 0.4 : 0.55, rng);
    Drum(out, at + 2 * beat, false, middle ? 0.3 : 0.45, rng);
    Drum(out, at + beat, true, middle ? 0.1 : 0.22, rng);
    Drum(out, at + 3 * beat, true, middle ? 0.1 : 0.22, rng);
    const bool fill = bar == 3 || bar == 11 || bar == 19 || bar == 27 || (!middle && bar % 4 == 3);
    if (fill) {
      for (int k = 1; k < 4; ++k) Drum(out, at + 3 * beat + k * beat / 4, true, 0.15, rng);
    } else if (!middle) {
      Drum(out, at + 3.5 * beat, true, 0.12, rng);
    }
  }
  for (double b : {16.0, 80.0, 112.0}) Cymbal(out, b * beat, 0.18, rng);
  Cymbal(out, 48 * beat, 0.1, rng);
  // The coda's last bar: a kettle-drum roll on the dominant.
  for (int k = 0; k < 12; ++k) Timpani(out, (124 + k / 3.0) * beat, 33, 0.12 + 0.02 * k);
  Normalise(out, 0.6);
  return out;
}

}  // namespace

// Built on the first call and kept until the program ends, so the reference stays valid. The flag
// is true for the four clips made to loop. Each name here needs a matching branch in MakeClip.
const std::vector<ClipSpec>& AllClips() {
  static const std::vector<ClipSpec> clips = {
      {"Rifle", false},          {"Thompson", false},        {"MG42", false},
      {"M1919", false},          {"HeavyMachineGun", false}, {"Sniper", false},
      {"TankShoot", false},      {"Rocket", false},          {"MortarFire", false},
      {"MortarFall", false},     {"FireExplosion2", false},  {"ExplosionSmall", false},
      {"ExplosionMedium", false}, {"ExplosionBig", false},   {"TankMove", true},
      {"TruckMove", true},       {"WarAmbience", true},      {"MenuMusic", true},
  };
  return clips;
}

// An unknown name gives an empty buffer, not an error.
Buffer MakeClip(const std::string& name) {
  if (name == "Rifle") return Rifle();
  if (name == "Thompson") return Thompson();
  if (name == "MG42") return MG42();
  if (name == "M1919") return M1919();
  if (name == "HeavyMachineGun") return HeavyMachineGun();
  if (name == "Sniper") return Sniper();
  if (name == "TankShoot") return TankShoot();
  if (name == "Rocket") return RocketClip();
  if (name == "MortarFire") return MortarFire();
  if (name == "MortarFall") return MortarFall();
  if (name == "FireExplosion2") return FireExplosion2();
  if (name == "ExplosionSmall") return ExplosionSmall();
  if (name == "ExplosionMedium") return ExplosionMedium();
  if (name == "ExplosionBig") return ExplosionBig();
  if (name == "TankMove") return TankMove();
  if (name == "TruckMove") return TruckMove();
  if (name == "WarAmbience") return WarAmbience();
  if (name == "MenuMusic") return MenuMusic();
  return {};
}

// Rendering repeats on each call; nothing is cached. An unknown name yields just the 44-byte
// header.
std::vector<uint8_t> MakeWav(const std::string& name) { return WavBytes(ToPcm16(MakeClip(name)), kRate); }

}  // namespace synth
