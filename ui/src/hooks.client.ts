// The app's content security policy refuses eval. Left to itself, the validation library tries
// it once to see whether it may compile faster parsers, and every page reports a violation.
import { z } from 'zod';

z.config({ jitless: true });
