/*
 * Reports the attempt's driving score as one object, taken from the completed level's script once
 * that has scored, and until then worked out afresh from the running tally.
 */
#include "app/score_watch.h"

#include "game/play/GameCompleteScript.h"
#include "game/state/DrivingScore.h"

namespace gs::app {

Value scoreReport(const Engine& engine) {
  const DriveTally& t = DrivingScore::attempt();
  if (!t.observed || engine.activeSceneIndex() != 5) return Value();
  const GameCompleteScript* outcome = engine.findObjectOfType<GameCompleteScript>();
  const bool final = outcome && outcome->scored();
  const DriveScore s = final ? outcome->finalScore() : scoreOf(t);
  Value v = Value::object();
  v["final"] = final;
  v["stars"] = s.stars;
  v["total"] = s.total;
  v["comfort"] = s.comfort;
  v["rules"] = s.rules;
  v["fuel"] = s.fuel;
  // Testing final first matters: it is true only with a non-null outcome, so bests() is never
  // reached through a null pointer.
  v["newBest"] = final && outcome->bests().any();
  v["harshBrakes"] = t.harshBrakes;
  v["harshTurns"] = t.harshTurns;
  v["jerks"] = t.jerks;
  v["bumps"] = t.bumps;
  v["redSignals"] = t.redSignals;
  v["contacts"] = t.contacts;
  v["wrongSideSeconds"] = static_cast<double>(t.wrongSideSeconds);
  v["fuelPercent"] = t.fuelPercent;
  return v;
}

}  // namespace gs::app
