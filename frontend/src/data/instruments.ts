/** One instrument row as the holding page and its dialogs read it. */
import { dbQueryOne } from "@/bridge";
import type { InstrumentRow } from "./market";

export const instrumentById = (id: number) => dbQueryOne<InstrumentRow>("SELECT * FROM instruments WHERE id = ?", [id]);
